// A camera-like JPEG written by libvips for the benchmarks: smooth
// gradients with sensor-like noise (different in every file written) and a
// camera's EXIF make, model and date.
#pragma once

#include <string>

namespace lumetra::bench {

// Ends the program with a message when libvips or exiv2 fails.
void WriteCameraLikeJpeg(const std::string& path, int width, int height, bool progressive);

} // namespace lumetra::bench
