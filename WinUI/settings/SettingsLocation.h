// Where the settings of one OEM word and language live:
// $XDG_CONFIG_HOME/Lumetra/Client/1.0/<OEM word or ".Default">/<language>.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orbisend {

class SettingsLocation {
public:
    // "Lumetra/Client/1.0/.Default/ENU"
    static std::string KeyPath(std::string_view oemWord, std::string_view languageCode);

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
    static std::filesystem::path ConfigHome();

    explicit SettingsLocation(std::filesystem::path keyFolder) : keyFolder_(std::move(keyFolder)) {}
    static SettingsLocation ForKeyPath(std::string_view keyPath);

    const std::filesystem::path& KeyFolder() const { return keyFolder_; }
    std::filesystem::path ConfirmationFolder() const;

    // Creates the key and its "ConfirmationDialogs" sub-key.
    bool CreateKeys() const;

private:
    std::filesystem::path keyFolder_;
};

} // namespace orbisend
