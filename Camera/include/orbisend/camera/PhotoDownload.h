// A photo fetched from a device into a local file: written under a
// temporary name beside the target and renamed when whole, so that a file
// of the target's name is always complete; a failed, short or cancelled
// download leaves nothing behind.
#pragma once

#include "orbisend/camera/CameraDevice.h"

#include <atomic>
#include <filesystem>

namespace orbisend::camera {

struct DownloadResult {
    CameraStatus status = CameraStatus::Failed;
    bool made = false; // false: a complete file of that name was there already
    std::filesystem::path file;
};

DownloadResult DownloadPhoto(CameraDevice& device, const CameraPhoto& photo,
                             const std::filesystem::path& target, const std::atomic<bool>* abort,
                             const CameraDevice::Progress& progress = {});

} // namespace orbisend::camera
