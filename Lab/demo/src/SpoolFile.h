// A file being received into a folder under a random name; removed when its owner goes
// unless it was kept (moved to its final place) before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class SpoolFile {
public:
    SpoolFile() = default;
    // Creates a new, empty file (mode 0600) in `folder`. Throws std::runtime_error.
    explicit SpoolFile(const std::string& folder);
    SpoolFile(SpoolFile&& other) noexcept;
    SpoolFile& operator=(SpoolFile&& other) noexcept;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    ~SpoolFile();

    // False when the disk refused the bytes.
    bool write(std::string_view data);
    void close();
    // Moves the closed file to `target` and gives up ownership. Throws std::runtime_error.
    void keepAs(const std::string& target);

    const std::string& path() const { return path_; }
    std::uint64_t size() const { return size_; }
    bool empty() const { return path_.empty(); }

private:
    void discard() noexcept;

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace lumetra::lab::demo
