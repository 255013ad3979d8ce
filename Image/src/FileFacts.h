// The directory entry of a file: its size and times, read when a picture's
// path is set.
#pragma once

#include "lumetra/Date.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace lumetra::image {

struct FileFacts {
    std::uint64_t size = 0;
    std::timespec creation{};
    std::timespec lastAccess{};
    std::timespec lastWrite{};
};

enum class FileFactsStatus { Ok, NotFound, AccessDenied, Failed };

// Creation is the birth time where the file system records one, else the
// last-write time.
FileFactsStatus ReadFileFacts(const std::string& path, FileFacts* facts);

// A file time as an automation date in UTC, to the millisecond.
DATE DateFromFileTime(const std::timespec& time);

} // namespace lumetra::image
