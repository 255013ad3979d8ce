// The working folder of one main window: copies of images from removable
// media and temporary print files, in
// <local data folder>/Lumetra/Client/1.0/<OEM word or ".Default">/<language>/{GUID},
// deleted with everything in it when the window closes.
#pragma once

#include "lumetra/UniqueFd.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orbisend {

using lumetra::UniqueFd;

class WorkingFolder {
public:
    // $XDG_DATA_HOME (else ~/.local/share), else $XDG_CONFIG_HOME (else
    // ~/.config), else .local/share in the home folder the user database
    // names; never a folder other users share. Empty when there is none.
    static std::filesystem::path LocalDataFolder();

    // A new braced GUID text, the folder's name.
    static std::string NewName();

    // Creates base/Lumetra/Client/1.0/<oem>/<language>/<name> with all
    // missing parents; empty on failure.
    static std::filesystem::path Create(const std::filesystem::path& base, std::string_view oemWord,
                                        std::string_view languageCode, std::string_view name);

    // A new working folder under a fresh name, locked for as long as `lock`
    // stays open: the lock (a file beside the folder) tells other processes
    // that its owner still runs.
    static std::filesystem::path CreateLocked(const std::filesystem::path& base,
                                              std::string_view oemWord,
                                              std::string_view languageCode, UniqueFd* lock);

    // Removes the folder, then its lock file, then lets the lock go.
    static void RemoveLocked(const std::filesystem::path& folder, UniqueFd* lock);
    // Lets the folder's lock go and keeps the folder, for the next start to
    // take over.
    static void Release(const std::filesystem::path& folder, UniqueFd* lock);

    // Every working folder under `base`, of every OEM word and language,
    // whether its process runs or not.
    static std::vector<std::filesystem::path> All(const std::filesystem::path& base);
    // The folder's lock when its process is gone (nobody holds it); invalid
    // while that process runs.
    static UniqueFd LockIfAbandoned(const std::filesystem::path& folder);

    // Deletes the working folders under `base` (of every OEM word and
    // language) whose process is gone: those whose lock nobody holds.
    // Returns how many went.
    static int RemoveAbandoned(const std::filesystem::path& base);

    // Deletes the folder and everything in it. Symbolic links are removed as
    // links, never followed, so nothing outside the folder is touched.
    // Read-only folders inside are made writable first. A process whose
    // current folder lies inside moves to the folder's parent first.
    static bool Remove(const std::filesystem::path& folder);
};

} // namespace orbisend
