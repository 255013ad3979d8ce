/*
 * Maps POSIX locale names to three-letter language codes and back through one constant table. The
 * user's language comes from environment variables and the system's from locale files, and both
 * paths end in Abbreviation, which alone knows how to trim and fall back. No state is kept, so
 * each call reads its source anew. An empty string means that no language was found.
 */
#include "resources/LocaleLanguage.h"

#include <cstdlib>
#include <fstream>
#include <lumetra/Text.h>
#include <sstream>
#include <string>

namespace orbisend {

namespace {

// One row serves both directions. The views point at string literals, so they stay valid for the
// whole run.
struct Entry {
    std::string_view locale; // language, or language_TERRITORY
    std::string_view code;
};

// Language-and-territory entries first; a language alone gives its main code.
constexpr Entry kTable[] = {
    {"af", "AFK"},    {"ar_AE", "ARU"}, {"ar_BH", "ARH"}, {"ar_DZ", "ARG"}, {"ar_EG", "ARE"},
    {"ar_IQ", "ARI"}, {"ar_JO", "ARJ"}, {"ar_KW", "ARK"}, {"ar_LB", "ARB"}, {"ar_LY", "ARL"},
    {"ar_MA", "ARM"}, {"ar_OM", "ARO"}, {"ar_QA", "ARQ"}, {"ar_SY", "ARS"}, {"ar_TN", "ART"},
    {"ar_YE", "ARY"}, {"ar", "ARA"},    {"az", "AZE"},    {"be", "BEL"},    {"bg", "BGR"},
    {"ca", "CAT"},    {"zh_TW", "CHT"}, {"zh_HK", "ZHH"}, {"zh_MO", "ZHM"}, {"zh_SG", "ZHI"},
    {"zh", "CHS"},    {"cs", "CSY"},    {"da", "DAN"},    {"de_AT", "DEA"}, {"de_CH", "DES"},
    {"de_LI", "DEC"}, {"de_LU", "DEL"}, {"de", "DEU"},    {"dv", "DIV"},    {"el", "ELL"},
    {"en_AU", "ENA"}, {"en_BZ", "ENL"}, {"en_CA", "ENC"}, {"en_GB", "ENG"}, {"en_IE", "ENI"},
    {"en_JM", "ENJ"}, {"en_NZ", "ENZ"}, {"en_PH", "ENP"}, {"en_TT", "ENT"}, {"en_ZA", "ENS"},
    {"en_ZW", "ENW"}, {"en", "ENU"},    {"es_AR", "ESS"}, {"es_BO", "ESB"}, {"es_CL", "ESL"},
    {"es_CO", "ESO"}, {"es_CR", "ESC"}, {"es_DO", "ESD"}, {"es_EC", "ESF"}, {"es_GT", "ESG"},
    {"es_HN", "ESH"}, {"es_MX", "ESM"}, {"es_NI", "ESI"}, {"es_PA", "ESA"}, {"es_PE", "ESR"},
    {"es_PR", "ESU"}, {"es_PY", "ESZ"}, {"es_SV", "ESE"}, {"es_UY", "ESY"}, {"es_VE", "ESV"},
    {"es", "ESN"},    {"et", "ETI"},    {"eu", "EUQ"},    {"fa", "FAR"},    {"fi", "FIN"},
    {"fo", "FOS"},    {"fr_BE", "FRB"}, {"fr_CA", "FRC"}, {"fr_CH", "FRS"}, {"fr_LU", "FRL"},
    {"fr_MC", "FRM"}, {"fr", "FRA"},    {"gl", "GLC"},    {"gu", "GUJ"},    {"he", "HEB"},
    {"hi", "HIN"},    {"hr", "HRV"},    {"hu", "HUN"},    {"hy", "HYE"},    {"id", "IND"},
    {"is", "ISL"},    {"it_CH", "ITS"}, {"it", "ITA"},    {"ja", "JPN"},    {"kn", "KAN"},
    {"ka", "KAT"},    {"kk", "KKZ"},    {"kok", "KNK"},   {"ko", "KOR"},    {"ky", "KYR"},
    {"lt", "LTH"},    {"lv", "LVI"},    {"mr", "MAR"},    {"mk", "MKI"},    {"mn", "MON"},
    {"ms_BN", "MSB"}, {"ms", "MSL"},    {"nl_BE", "NLB"}, {"nl", "NLD"},    {"nn", "NON"},
    {"nb", "NOR"},    {"no", "NOR"},    {"pa", "PAN"},    {"pl", "PLK"},    {"pt_BR", "PTB"},
    {"pt", "PTG"},    {"ro", "ROM"},    {"ru", "RUS"},    {"sa", "SAN"},    {"sk", "SKY"},
    {"sl", "SLV"},    {"sq", "SQI"},    {"sr", "SRL"},    {"sv_FI", "SVF"}, {"sv", "SVE"},
    {"sw", "SWK"},    {"syr", "SYR"},   {"ta", "TAM"},    {"te", "TEL"},    {"th", "THA"},
    {"tr", "TRK"},    {"tt", "TTT"},    {"uk", "UKR"},    {"ur", "URD"},    {"uz", "UZB"},
    {"vi", "VIT"},
};

} // namespace

// Tries the full name first and the bare language second. "de_AT.UTF-8" is cut to "de_AT" and
// gives "DEA", while "en_US" has no row of its own and falls back to "en", hence "ENU".
std::string LocaleLanguage::Abbreviation(std::string_view localeName) {
    // Drop ".codeset" and "@modifier".
    localeName = localeName.substr(0, localeName.find_first_of(".@"));
    if (localeName == "C" || localeName == "POSIX")
        return "ENU";
    auto underscore = localeName.find('_');
    // The table is compared exactly, so case is brought to its form here: "DE_at" becomes "de_AT".
    // Without an underscore the position is npos and the whole name is the language.
    std::string language = lumetra::ToLowerAscii(localeName.substr(0, underscore));
    std::string full = language;
    if (underscore != std::string_view::npos) {
        full += '_';
        full += lumetra::ToUpperAscii(localeName.substr(underscore + 1));
    }
    for (const auto& e : kTable) {
        if (e.locale == full)
            return std::string(e.code);
    }
    for (const auto& e : kTable) {
        if (e.locale == language)
            return std::string(e.code);
    }
    return {};
}

// The first row with the code wins, so row order matters here: "NOR" stands in both the "nb" and
// the "no" row and gives "nb".
std::string LocaleLanguage::LocaleName(std::string_view abbreviation) {
    const std::string code = lumetra::ToUpperAscii(abbreviation);
    for (const auto& e : kTable) {
        if (e.code == code)
            return std::string(e.locale);
    }
    return {};
}

std::string LocaleLanguage::UserLanguage(const Environment& getenv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        // A variable set to an empty string counts as unset. The first one with a value decides
        // alone: if its locale is unknown the result is empty, and later variables are not asked.
        if (value && *value)
            return Abbreviation(value);
    }
    return {};
}

std::string LocaleLanguage::UserLanguage() {
    return UserLanguage([](const char* name) { return std::getenv(name); });
}

// Reads the file as plain lines, not as a shell would. The first line that starts with LANG= after
// optional blanks decides, even when its value is unknown; a line such as "#LANG=de" or
// "LANGUAGE=de" does not match.
std::string LocaleLanguage::FromLocaleFile(std::string_view content) {
    std::istringstream in{std::string(content)};
    std::string line;
    while (std::getline(in, line)) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 5, "LANG=") != 0)
            continue;
        std::string value = line.substr(start + 5);
        // Strips one pair of equal quotes. The length check keeps a lone quote character from
        // counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return Abbreviation(value);
    }
    return {};
}

// Unlike the environment variables, a file that yields no known language does not end the search;
// the next file is tried.
std::string LocaleLanguage::SystemLanguage() {
    for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
        std::ifstream in(file);
        if (!in)
            continue;
        std::stringstream content;
        content << in.rdbuf();
        std::string code = FromLocaleFile(content.str());
        if (!code.empty())
            return code;
    }
    return {};
}

} // namespace orbisend
