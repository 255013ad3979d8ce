// The settings live under one key per interface language, yet nothing in
// them depends on the language: the print service, the login, the
// preferences, the window and the remembered answers. A start in one
// language therefore takes them from the language used last, so that a user
// who switches language keeps all of it.
#pragma once

#include <filesystem>

namespace orbisend {

class LanguageCarryOver {
public:
    // `keyFolder` is the key of this start's language; its siblings are the
    // other languages of the same OEM word. When one of them was written
    // after it (or it has no values yet), its values and remembered answers
    // replace this key's. True when something was carried over.
    static bool FromLastUsed(const std::filesystem::path& keyFolder);
};

} // namespace orbisend
