/*
 * Holds one descriptor to a regular file from Open() to the destructor and reads from it at
 * offsets the caller gives.
 */
#include "lumetra/lab/BodyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::lab {

std::shared_ptr<BodyFile> BodyFile::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<BodyFile>(new BodyFile(fd, static_cast<std::uint64_t>(status.st_size)));
}

BodyFile::~BodyFile() {
    ::close(fd_);
}

std::size_t BodyFile::read(std::uint64_t offset, char* out, std::size_t size) const {
    for (;;) {
        // pread leaves the descriptor's own position alone, so one read does not affect where
        // another starts.
        ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

} // namespace lumetra::lab
