// Finding the resource module of a language: the candidate codes in order,
// the file name each one stands for, and the OEM word and language read back
// from the name of the file found.
//
// A module of the program "orbisend" for the language DEU is
// "orbisend.DEU.rcc" beside it, or "orbisend.<OEM>.DEU.rcc" with an OEM word;
// an installed program keeps its modules in "../share/orbisend/" instead.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbisend {

struct FoundModule {
    std::filesystem::path file;
    std::string oemWord;      // up to 259 characters, may be empty
    std::string languageCode; // up to 15 characters
};

class ModuleSearch {
public:
    static constexpr std::size_t kMaxOemWord = 259;
    static constexpr std::size_t kMaxLanguageCode = 15;
    static constexpr const char* kExtension = ".rcc";

    // The two-letter families with regional variants.
    static bool IsFamily(std::string_view code);

    // Candidate codes, first success wins: the given code (else the user's
    // language), its "x" and "?" family forms; when a code was given, the
    // user's language and its forms; the system's language and its forms;
    // "*". Codes equal (ignoring case) to an earlier language are left out.
    static std::vector<std::string> Candidates(const std::optional<std::string>& given,
                                               const std::string& userLanguage,
                                               const std::string& systemLanguage);

    // "orbisend." for the program file "orbisend" (or "orbisend.bin").
    static std::string BaseName(std::string_view programFileName);

    // A file name pattern where "?" is one character and "*" any run;
    // letters compare without case.
    static bool Matches(std::string_view pattern, std::string_view name);

    // Reads OEM word and language from a found file name; nothing when the
    // name does not have the module form.
    static std::optional<FoundModule> ParseName(std::string_view baseName,
                                                const std::filesystem::path& file);

    // Tries each candidate in turn: the file it names in `folder` (the first
    // match in name order for a pattern; a folder or no match fails), then
    // `load`. Returns the first module that loaded.
    using Loader = std::function<bool(const std::filesystem::path&)>;
    static std::optional<FoundModule>
    Find(const std::filesystem::path& folder, std::string_view programFileName,
         std::string_view oemWord, const std::vector<std::string>& candidates, const Loader& load);
    // The same over several folders: each candidate is looked for in every
    // folder before the next candidate.
    static std::optional<FoundModule>
    Find(const std::vector<std::filesystem::path>& folders, std::string_view programFileName,
         std::string_view oemWord, const std::vector<std::string>& candidates, const Loader& load);

    // Where the modules of the program in `programFolder` may be: beside it
    // (the build tree), then the installed data folder.
    static std::vector<std::filesystem::path> Folders(const std::filesystem::path& programFolder);
};

} // namespace orbisend
