// The few facts about files that items and uploads need.
#pragma once

#include "lumetra/Status.h"

#include <cstdint>
#include <string>

namespace lumetra::net {

inline constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
inline constexpr HRESULT E_PATH_NOT_FOUND = static_cast<HRESULT>(0x80070003u);

// True for an existing regular file (symbolic links followed).
bool IsExistingFile(const std::string& path);

// The size of a file from its directory entry, or the status of the failure.
HRESULT FileSize(const std::string& path, std::uint64_t* size);

// An absolute path with "." and ".." segments removed, at most `maxUnits`
// UTF-16 code units long; false when it cannot be made.
bool CanonicalPath(const std::string& path, std::size_t maxUnits, std::string* canonical);

// A status for a failed system call's errno.
HRESULT StatusFromErrno(int error);

} // namespace lumetra::net
