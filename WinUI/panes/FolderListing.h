// Reads a folder as the folder browser lists it: its sub-folders and the
// pictures of the accepted kinds (the tree: the sub-folders alone), hidden
// entries left out, sorted. A plain function, for the browser's workers.
#pragma once

#include "panes/FolderEntry.h"

#include <functional>
#include <vector>

namespace orbisend {

// Empty when the folder cannot be read, or when `cancelled` said so
// part-way (asked every few hundred entries).
enum class Listed { FoldersAndPictures, Folders };
std::vector<FolderEntry> ListFolder(const QString& folder, Listed listed,
                                    const std::function<bool()>& cancelled);

} // namespace orbisend
