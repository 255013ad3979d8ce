// A database file that cannot be used is renamed aside with its journals, never deleted: the
// user's data in it may still be saved by hand, and the name says why and when it went.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace lumetra::sqlite {

// Renames `file` and its journals to `base` followed by ".<why>-<UTC time>" (the journals
// keep their suffixes after that). `base` is the file itself to keep it in its folder.
// Returns the new name of the file; on failure `error` says why.
std::filesystem::path SetFileAside(const std::filesystem::path& file,
                                   const std::filesystem::path& base, std::string_view why,
                                   std::error_code& error);

} // namespace lumetra::sqlite
