/*
 * Receives bytes into a new file on disk and owns that file through path_ and fd_. The data goes
 * in by write; then keepAs closes the file and renames it to its final place. Without a successful
 * keepAs, the destructor closes and unlinks it through discard.
 */
#include "SpoolFile.h"

#include "Tokens.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace lumetra::lab::demo {

SpoolFile::SpoolFile(const std::string& folder) {
    std::string path = folder + "/" + Tokens::RandomHex(12) + ".part";
    // O_EXCL makes a name that already exists an error, instead of writing into another upload's
    // file.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw std::runtime_error("cannot create a spool file in " + folder + ": " +
                                 std::strerror(errno));
    }
    path_ = std::move(path);
}

SpoolFile::SpoolFile(SpoolFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)) {
}

SpoolFile& SpoolFile::operator=(SpoolFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::exchange(other.path_, {});
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SpoolFile::~SpoolFile() {
    discard();
}

bool SpoolFile::write(std::string_view data) {
    while (!data.empty()) {
        // The system may take fewer bytes than offered: if it takes 60 of 100, the loop offers the
        // other 40, and size_ goes from 60 to 100.
        ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
        size_ += static_cast<std::uint64_t>(written);
    }
    return true;
}

void SpoolFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void SpoolFile::keepAs(const std::string& target) {
    close();
    // When this fails path_ is still set, so the destructor removes the file.
    if (std::rename(path_.c_str(), target.c_str()) != 0) {
        throw std::runtime_error("cannot store an uploaded file: " +
                                 std::string(std::strerror(errno)));
    }
    path_.clear();
}

void SpoolFile::discard() noexcept {
    close();
    if (!path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
}

} // namespace lumetra::lab::demo
