// The working folder of one main window: copies of images from removable
// media and temporary print files, in
// <local data folder>/Lumetra/Client/1.0/<OEM word or ".Default">/<language>/{GUID},
// deleted with everything in it when the window closes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orbisend {

class WorkingFolder {
public:
    // $XDG_DATA_HOME (else ~/.local/share), else $XDG_CONFIG_HOME (else
    // ~/.config), else the temporary folder.
    static std::filesystem::path LocalDataFolder();

    // A new braced GUID text, the folder's name.
    static std::string NewName();

    // Creates base/Lumetra/Client/1.0/<oem>/<language>/<name> with all
    // missing parents; empty on failure.
    static std::filesystem::path Create(const std::filesystem::path& base, std::string_view oemWord,
                                        std::string_view languageCode, std::string_view name);

    // Deletes the folder and everything in it. Symbolic links are removed as
    // links, never followed, so nothing outside the folder is touched.
    // Read-only folders inside are made writable first. A process whose
    // current folder lies inside moves to the folder's parent first.
    static bool Remove(const std::filesystem::path& folder);
};

} // namespace orbisend
