#include "settings/SettingsLocation.h"

#include "orbisend/ordering/PrivateFolder.h"
#include "settings/SettingsNames.h"

#include <cstdlib>

namespace orbisend {

std::string SettingsLocation::KeyPath(std::string_view oemWord, std::string_view languageCode) {
    std::string path = "Lumetra/Client/1.0/";
    path += oemWord.empty() ? std::string_view(".Default") : oemWord;
    path += '/';
    path += languageCode;
    return path;
}

std::filesystem::path SettingsLocation::ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value would depend on the working directory, so it is passed over like an unset
    // one.
    if (config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".config";
    return {};
}

SettingsLocation SettingsLocation::ForKeyPath(std::string_view keyPath) {
    auto home = ConfigHome();
    if (home.empty())
        return SettingsLocation({});
    // `keyPath` must be relative: with an absolute right-hand side, the / operator drops `home`.
    return SettingsLocation(home / keyPath);
}

std::filesystem::path SettingsLocation::ConfirmationFolder() const {
    if (keyFolder_.empty())
        return {};
    return keyFolder_ / names::kConfirmationDialogs;
}

bool SettingsLocation::CreateKeys() const {
    return CreatePrivateFolders(keyFolder_) && CreatePrivateFolders(ConfirmationFolder());
}

} // namespace orbisend
