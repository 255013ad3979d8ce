// One opened camera or phone. Every call blocks until the device answered;
// callers keep them off a GUI thread and use one device from one thread at a
// time. Opened once, closed when the object goes.
#pragma once

#include "orbisend/camera/CameraInfo.h"
#include "orbisend/camera/CameraPhoto.h"
#include "orbisend/camera/CameraStatus.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orbisend::camera {

class CameraDevice {
public:
    // Share of the current download done, 0 to 1.
    using Progress = std::function<void(double)>;

    static CameraStatus Open(const CameraInfo& info, std::unique_ptr<CameraDevice>* device);
    ~CameraDevice();
    CameraDevice(const CameraDevice&) = delete;
    CameraDevice& operator=(const CameraDevice&) = delete;

    const CameraInfo& Info() const { return info_; }

    // Every picture file on the device, in all its folders, newest first.
    CameraStatus ListPhotos(std::vector<CameraPhoto>* photos);
    // The device's own small picture of the photo (never the photo itself).
    CameraStatus Preview(const CameraPhoto& photo, std::string* bytes);
    // Writes the photo to `fd` from its current position. `abort`, set by
    // another thread, stops it between two blocks.
    CameraStatus Download(const CameraPhoto& photo, int fd, const std::atomic<bool>* abort,
                          const Progress& progress = {});
    // Whether the device still answers and still holds the photo: tells a
    // device that went from a photo that did after a failed call.
    CameraStatus Check(const CameraPhoto& photo);

private:
    struct Handles;
    CameraDevice(CameraInfo info, std::unique_ptr<Handles> handles);
    CameraStatus ListFolder(const std::string& folder, std::vector<CameraPhoto>* photos, int depth);

    CameraInfo info_;
    std::unique_ptr<Handles> handles_;
};

} // namespace orbisend::camera
