// The one thread of the program on which every libgphoto2 call runs: devices
// are used one at a time, each opened once and kept open until it goes or
// the worker does. Downloads come before previews. Results go to callbacks
// on the worker's thread; the caller passes them on to its own.
#pragma once

#include "orbisend/camera/CameraDevice.h"
#include "orbisend/camera/PhotoDownload.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbisend {

class CameraWorker {
public:
    using Detected = std::function<void(camera::CameraStatus, std::vector<camera::CameraInfo>)>;
    using Listed = std::function<void(camera::CameraStatus, std::vector<camera::CameraPhoto>)>;
    using Previewed = std::function<void(camera::CameraStatus, std::string)>;

    CameraWorker();
    // Cancels the download in flight; a device call that never returns is
    // left to its thread rather than hanging the program's end.
    ~CameraWorker();
    CameraWorker(const CameraWorker&) = delete;
    CameraWorker& operator=(const CameraWorker&) = delete;

    void Detect(Detected done);
    // Opens the device if it is not yet, and lists its photos afresh.
    void List(const camera::CameraInfo& info, Listed done);
    void Preview(const camera::CameraInfo& info, const camera::CameraPhoto& photo, Previewed done);
    // Previews asked for and not yet fetched are forgotten.
    void DropPreviews();
    // Fetches the photo into `target`, blocking the calling thread (never
    // a GUI thread) until it is there, failed, or `abort` was set: then it
    // returns at once, even from a device that does not answer.
    camera::DownloadResult Download(const camera::CameraInfo& info,
                                    const camera::CameraPhoto& photo,
                                    const std::filesystem::path& target,
                                    const std::atomic<bool>* abort);

private:
    using Task = std::function<void()>;
    struct Shared;

    void Post(Task task, bool urgent);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace orbisend
