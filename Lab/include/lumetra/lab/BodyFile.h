// A file opened for an answer's body: the server reads it piece by piece as the client takes
// it, so that a large file never sits in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lumetra::lab {

class BodyFile {
public:
    // Nothing when the file cannot be opened or is not a regular file.
    static std::shared_ptr<BodyFile> Open(const std::string& path);
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    // The size when it was opened: what the answer announces.
    std::uint64_t size() const { return size_; }
    // Up to `size` bytes from `offset`; 0 at the end, or when the file cannot be read.
    std::size_t read(std::uint64_t offset, char* out, std::size_t size) const;

private:
    BodyFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    const int fd_;
    const std::uint64_t size_;
};

} // namespace lumetra::lab
