// A photo on a camera: where the device keeps it, its size and the time the
// device gives for it (the time it was taken, for cameras and phones).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace orbisend::camera {

struct CameraPhoto {
    std::string folder; // "/DCIM/100CANON", "/" for the top
    std::string name;   // "IMG_0001.JPG"
    std::uint64_t size = 0;
    bool sizeKnown = false;
    std::time_t taken = 0; // 0: the device gives no time

    // "/DCIM/100CANON/IMG_0001.JPG"
    std::string Path() const;
    bool operator==(const CameraPhoto&) const = default;
};

// Newest first; photos of the same time by their path.
void SortNewestFirst(std::vector<CameraPhoto>* photos);

} // namespace orbisend::camera
