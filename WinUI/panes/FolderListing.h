// Reads a folder as the folder browser lists it: its sub-folders and the
// pictures of the accepted kinds (the tree: the sub-folders alone), hidden
// entries left out, sorted. A plain function, for the browser's workers.
#pragma once

#include "panes/FolderEntry.h"

#include <chrono>
#include <functional>
#include <vector>

namespace orbisend {

enum class Listed { FoldersAndPictures, Folders };

// A folder on a slow medium (a phone through the desktop's FUSE mount)
// takes seconds to read: what has been read so far is handed on, sorted,
// every `every` while the reading goes on.
struct ListingProgress {
    std::chrono::milliseconds every{250};
    std::function<void(std::vector<FolderEntry> sorted)> sofar;
};

// Empty when the folder cannot be read, or when `cancelled` said so
// part-way (asked every few hundred entries).
std::vector<FolderEntry> ListFolder(const QString& folder, Listed listed,
                                    const std::function<bool()>& cancelled,
                                    const ListingProgress& progress = {});

} // namespace orbisend
