// Why a path named on the command line cannot be read as a file, told truly:
// a missing file, a folder, a closed folder on the way and a device each
// get their own words.
#pragma once

#include <string>

namespace orbisend {

// Empty when `path` is a regular file (or, with `allowPipe`, a pipe) that
// this process may read; else the reason, such as "no such file",
// "permission denied" or "is a folder, not <noun>".
std::string FileProblem(const std::string& path, const std::string& noun, bool allowPipe = false);

// Words for an error number of stat() or open() on a path.
std::string PathErrorText(int error);

} // namespace orbisend
