#include "orbisend/ordering/PrintFolderLock.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace orbisend {

// The lock file is made and locked under a temporary name, then renamed into place: another
// run never finds an ".owner" that nobody holds yet.
PrintFolderLock::PrintFolderLock(const std::string& folder) {
    std::string temporary = folder + "/" + kPrintFolderOwnerFile + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    const std::string final = folder + "/" + kPrintFolderOwnerFile;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || std::rename(temporary.c_str(), final.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return;
    }
    fd_ = fd;
}

PrintFolderLock::~PrintFolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

PrintFolderLock::PrintFolderLock(PrintFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {
}

PrintFolderLock& PrintFolderLock::operator=(PrintFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

} // namespace orbisend
