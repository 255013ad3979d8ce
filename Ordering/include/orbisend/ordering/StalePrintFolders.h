// The print-file folders ("lumetra-*" under $TMPDIR, else /tmp) that runs of either client
// left behind when they were killed. Each client removes them when it starts.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace orbisend {

// $TMPDIR, else /tmp: where print-file folders are made.
std::filesystem::path PrintFolderRoot();

// A folder of this user whose ".owner" nobody holds goes; one without an ".owner" (made by an
// earlier version, which did not mark its folders) only once nothing changed in it for
// `unmarkedAge`. Gives how many folders went.
std::size_t RemoveStalePrintFolders(const std::filesystem::path& root,
                                    std::chrono::hours unmarkedAge = std::chrono::hours(24));

} // namespace orbisend
