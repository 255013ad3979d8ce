/*
 * Finds a language's resource module on disk by trying candidate codes from the most to the least
 * specific. Candidates builds that list, and Find turns each entry into a file name or wildcard
 * pattern, picks one file per folder and passes it to the caller's loader. The search ends at the
 * first file that loads. ParseName then tells the caller which OEM word and language were really
 * found, which matters when a pattern did the matching.
 */
#include "resources/ModuleSearch.h"

#include <algorithm>
#include <array>
#include <lumetra/Text.h>
#include <system_error>

namespace orbisend {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Linear wildcard match: on a mismatch go back to the last "*" and let it
// take one more character; earlier stars never need revisiting.
bool MatchFrom(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    // For "*.rcc" against "a.b.rcc" the star first takes "a", the dot matches, and "b" fails
    // against "r". The star then grows to "a.b" and the rest matches.
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || Lower(p[pi]) == Lower(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so whatever is left of the pattern must be stars, which can match
    // nothing.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// "DEA" adds "DEA", "DEx" and "DE?", going from the exact variant to any variant of the language.
// "JPN" adds only itself, as "JP" is not a family.
void AddWithFamily(std::vector<std::string>& out, const std::string& code) {
    out.push_back(code);
    std::string two = lumetra::ToUpperAscii(code.substr(0, 2));
    if (ModuleSearch::IsFamily(two)) {
        out.push_back(two + "x");
        out.push_back(two + "?");
    }
}

// 0 for the US English module, 1 for another English one, 2 otherwise; the
// language is the name's part before the extension.
int EnglishRank(const std::string& fileName) {
    const auto end = fileName.rfind('.');
    if (end == std::string::npos)
        return 2;
    const auto start = fileName.rfind('.', end - 1);
    // In "orbisend.ENU.rcc" the dots are at 8 and 12, so the language is the 3 characters from 9.
    // With a single dot everything before it is taken.
    const std::string language = lumetra::ToUpperAscii(
        std::string_view(fileName).substr(start == std::string::npos ? 0 : start + 1,
                                          end - (start == std::string::npos ? 0 : start + 1)));
    if (language == "ENU")
        return 0;
    return language.rfind("EN", 0) == 0 ? 1 : 2;
}

// Picks at most one file of a folder for a name or pattern. Plain names go through the same
// matching, so "orbisend.deu.rcc" is found for "orbisend.DEU.rcc" on a case-sensitive file system
// too.
std::optional<std::filesystem::path> FileFor(const std::filesystem::path& folder,
                                             const std::string& name) {
    bool pattern = name.find_first_of("?*") != std::string::npos;
    std::vector<std::filesystem::directory_entry> matches;
    std::error_code ec;
    // The error code keeps a missing or unreadable folder from throwing; it simply gives no
    // matches.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (ModuleSearch::Matches(name, it->path().filename().string()))
            matches.push_back(*it);
    }
    if (matches.empty())
        return std::nullopt;
    // Which of several matches comes first is ours to say: English, the
    // language most people can read, then the others by name.
    std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
        const int ra = EnglishRank(a.path().filename().string());
        const int rb = EnglishRank(b.path().filename().string());
        if (ra != rb)
            return ra < rb;
        return a.path().filename() < b.path().filename();
    });
    // An exact name prefers the file spelled exactly so.
    if (!pattern) {
        for (const auto& m : matches) {
            if (m.path().filename() == name)
                return m.is_regular_file(ec) ? std::optional(m.path()) : std::nullopt;
        }
    }
    const auto& first = matches.front();
    // Only the first choice counts: if it is not a regular file, the name fails in this folder and
    // the other matches are not tried.
    if (!first.is_regular_file(ec))
        return std::nullopt;
    return first.path();
}

} // namespace

// Compares exactly, so the code must already be in upper case.
bool ModuleSearch::IsFamily(std::string_view code) {
    static constexpr std::array<std::string_view, 16> kFamilies = {
        "AR", "AZ", "ZH", "CH", "NL", "EN", "FR", "DE",
        "IT", "MS", "NO", "PT", "SR", "ES", "SV", "UZ"};
    return std::find(kFamilies.begin(), kFamilies.end(), code) != kFamilies.end();
}

std::vector<std::string> ModuleSearch::Candidates(const std::optional<std::string>& given,
                                                  const std::string& userLanguage,
                                                  const std::string& systemLanguage) {
    std::vector<std::string> out;
    std::string first = given ? *given : userLanguage;
    AddWithFamily(out, first);
    std::string third;
    // Without a given code the user's language is already first. Given "DEA", user "ENU" and
    // system "enu" yield DEA, DEx, DE?, ENU, ENx, EN? and "*". Only whole codes are compared, so
    // "DEA" followed by "DEU" lists the DE family forms twice.
    if (given && !lumetra::EqualsIgnoreCaseAscii(userLanguage, first)) {
        third = userLanguage;
        AddWithFamily(out, third);
    }
    if (!lumetra::EqualsIgnoreCaseAscii(systemLanguage, first) &&
        !lumetra::EqualsIgnoreCaseAscii(systemLanguage, third)) {
        AddWithFamily(out, systemLanguage);
    }
    out.push_back("*");
    return out;
}

// The result ends in a dot, so OEM word or language can be appended directly. A leading dot is not
// taken for an extension: ".tool" gives ".tool.".
std::string ModuleSearch::BaseName(std::string_view programFileName) {
    auto dot = programFileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(programFileName) + ".";
    return std::string(programFileName.substr(0, dot + 1));
}

bool ModuleSearch::Matches(std::string_view pattern, std::string_view name) {
    return MatchFrom(pattern, name);
}

std::optional<FoundModule> ModuleSearch::ParseName(std::string_view baseName,
                                                   const std::filesystem::path& file) {
    std::string name = file.filename().string();
    std::string_view extension(kExtension);
    // The length check comes first so that cutting off the base name below stays within the
    // string.
    if (name.size() < baseName.size() + extension.size() ||
        !lumetra::EqualsIgnoreCaseAscii(std::string_view(name).substr(0, baseName.size()),
                                        baseName)) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(name).substr(baseName.size());
    FoundModule found{file, {}, {}};
    auto first = rest.find('.');
    auto dots = std::count(rest.begin(), rest.end(), '.');
    // The dots left after the base name tell the two forms apart. "Oem.DEU.rcc" has dots at 3 and
    // 7, giving "Oem" and the 3 characters from 4; "DEU.rcc" has one dot and no OEM word. Other
    // counts are refused, so an OEM word must not contain a dot itself.
    if (dots == 2) {
        auto second = rest.find('.', first + 1);
        found.oemWord = std::string(rest.substr(0, std::min(first, kMaxOemWord)));
        found.languageCode =
            std::string(rest.substr(first + 1, std::min(second - first - 1, kMaxLanguageCode)));
    } else if (dots == 1) {
        found.languageCode = std::string(rest.substr(0, std::min(first, kMaxLanguageCode)));
    } else {
        return std::nullopt;
    }
    return found;
}

// The order is a priority: for the same candidate, a module beside the program is tried before an
// installed one.
std::vector<std::filesystem::path>
ModuleSearch::Folders(const std::filesystem::path& programFolder) {
    return {programFolder, programFolder / ".." / "share" / "orbisend"};
}

std::optional<FoundModule> ModuleSearch::Find(const std::filesystem::path& folder,
                                              std::string_view programFileName,
                                              std::string_view oemWord,
                                              const std::vector<std::string>& candidates,
                                              const Loader& load) {
    return Find(std::vector<std::filesystem::path>{folder}, programFileName, oemWord, candidates,
                load);
}

std::optional<FoundModule> ModuleSearch::Find(const std::vector<std::filesystem::path>& folders,
                                              std::string_view programFileName,
                                              std::string_view oemWord,
                                              const std::vector<std::string>& candidates,
                                              const Loader& load) {
    std::string base = BaseName(programFileName);
    for (const auto& candidate : candidates) {
        // An unknown user or system language arrives as an empty string and names no file.
        if (candidate.empty())
            continue;
        std::string name = base;
        if (!oemWord.empty()) {
            name += oemWord;
            name += '.';
        }
        // At most three characters of a candidate are used, so "DEUTSCH" looks for "DEU", while
        // "*" stays as it is. Without an OEM word, "orbisend.*.rcc" also matches names that carry
        // one, and ParseName reports it.
        name += candidate.substr(0, 3);
        name += kExtension;
        for (const auto& folder : folders) {
            auto file = FileFor(folder, name);
            if (!file)
                continue;
            auto found = ParseName(base, *file);
            // A file that fails to load does not end the search; the next folder is tried, then
            // the next candidate.
            if (found && load(*file))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace orbisend
