// Says that a print-file folder belongs to a live process: a file ".owner" in it that the
// owner holds locked (flock) for as long as this object lives. The lock goes with the process
// however it ends, so a folder whose ".owner" another process can lock was left by a run that
// was killed, and its print files (copies of the user's photos) may go.
#pragma once

#include <string>

namespace orbisend {

inline constexpr const char* kPrintFolderOwnerFile = ".owner";

class PrintFolderLock {
public:
    PrintFolderLock() = default;
    // held() is false when the lock could not be made; the folder is then left to its owner's
    // own clean-up alone.
    explicit PrintFolderLock(const std::string& folder);
    ~PrintFolderLock();
    PrintFolderLock(PrintFolderLock&& other) noexcept;
    PrintFolderLock& operator=(PrintFolderLock&& other) noexcept;
    PrintFolderLock(const PrintFolderLock&) = delete;
    PrintFolderLock& operator=(const PrintFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace orbisend
