// Creates a folder with its missing parents, each new one readable only by
// the user: the folders hold settings, keys, copies of the user's photos and
// a downloaded set-up that is started from there.
//
// A folder that exists already is taken only when no other user can change
// what it holds, as ssh checks the folders of its keys: the folder itself
// must be the user's own (not a symbolic link) and writable by nobody else;
// every folder above it must belong to the user or to root and be writable
// by nobody else, unless it is root's and sticky (like /tmp), where others
// can neither remove nor rename what is not theirs.
#pragma once

#include <filesystem>

namespace orbisend {

bool CreatePrivateFolders(const std::filesystem::path& folder);

// The check above for an existing folder.
bool IsPrivateFolder(const std::filesystem::path& folder);

} // namespace orbisend
