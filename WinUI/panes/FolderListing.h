// Reads a folder as the folder view lists it: its sub-folders and the
// pictures of the accepted kinds, hidden entries left out, sorted. A plain
// function, for the view's worker thread.
#pragma once

#include "panes/FolderEntry.h"

#include <functional>
#include <vector>

namespace orbisend {

// Empty when the folder cannot be read, or when `cancelled` said so
// part-way (asked every few hundred entries).
std::vector<FolderEntry> ListFolder(const QString& folder, const std::function<bool()>& cancelled);

} // namespace orbisend
