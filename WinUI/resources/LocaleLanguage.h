// The user's and the system's language as a three-letter language
// abbreviation ("DEU", "ENU", "FRC"), from the POSIX locale settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orbisend {

class LocaleLanguage {
public:
    // "de_AT.UTF-8" -> "DEA"; "de" -> "DEU"; "C" and "POSIX" -> "ENU";
    // unknown -> "".
    static std::string Abbreviation(std::string_view localeName);
    // The other way: "DEA" -> "de_AT", "DEU" -> "de"; unknown -> "".
    static std::string LocaleName(std::string_view abbreviation);

    // From LC_ALL, LC_MESSAGES, LANG: the first one set.
    using Environment = std::function<const char*(const char*)>;
    static std::string UserLanguage(const Environment& getenv);
    static std::string UserLanguage();

    // LANG= of a system locale file (/etc/default/locale, /etc/locale.conf).
    static std::string FromLocaleFile(std::string_view content);
    static std::string SystemLanguage();
};

} // namespace orbisend
