// Creates a folder with its missing parents, each new one readable only by
// the user: the folders hold settings, keys and copies of the user's photos.
#pragma once

#include <filesystem>

namespace orbisend {

bool CreatePrivateFolders(const std::filesystem::path& folder);

} // namespace orbisend
