#include "orbisend/camera/PhotoDownload.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend::camera {

namespace fs = std::filesystem;

namespace {

// A file beside the target under a unique hidden name, removed when it goes
// unless it was renamed into place.
class PartialFile {
public:
    explicit PartialFile(const fs::path& target) {
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".part-XXXXXX")).string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0)
            path_ = pattern;
    }
    ~PartialFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    int Fd() const { return fd_; }
    // Closing may be the first to report a full disk.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    std::uint64_t Size() const {
        struct stat facts {};
        return ::fstat(fd_, &facts) == 0 ? std::uint64_t(facts.st_size) : 0;
    }
    // False when the target exists: another run finished the same photo.
    bool MoveTo(const fs::path& target, bool* existed) {
        *existed = false;
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            path_.clear();
            return true;
        }
        // File systems without the no-replace rename still refuse a link
        // over an existing name.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(path_.c_str(), target.c_str()) == 0)
            return true; // the destructor removes the partial name
        *existed = errno == EEXIST;
        return false;
    }

private:
    int fd_ = -1;
    fs::path path_;
};

} // namespace

DownloadResult DownloadPhoto(CameraDevice& device, const CameraPhoto& photo, const fs::path& target,
                             const std::atomic<bool>* abort,
                             const CameraDevice::Progress& progress) {
    DownloadResult result;
    result.file = target;
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) {
        result.status = CameraStatus::Ok;
        return result;
    }
    PartialFile partial(target);
    if (partial.Fd() < 0) {
        result.status = CameraStatus::WriteFailed;
        return result;
    }
    result.status = device.Download(photo, partial.Fd(), abort, progress);
    if (result.status != CameraStatus::Ok)
        return result;
    // A device that lost the file halfway may still report success.
    if (photo.sizeKnown && partial.Size() != photo.size) {
        result.status = CameraStatus::Incomplete;
        return result;
    }
    if (!partial.Close()) {
        result.status = CameraStatus::WriteFailed;
        return result;
    }
    bool existed = false;
    if (partial.MoveTo(target, &existed)) {
        result.made = true;
        return result;
    }
    result.status = existed ? CameraStatus::Ok : CameraStatus::WriteFailed;
    return result;
}

} // namespace orbisend::camera
