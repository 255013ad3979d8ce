// The frame header of a JPEG file: its size and how finely each component
// is sampled, read from the markers without decoding. A multi-scan
// (progressive) JPEG is held as DCT coefficients until its last scan, and
// what that costs depends on the sampling: colour sampled at half size in
// both directions needs half the memory of full-size colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::image {

struct JpegComponent {
    int horizontalSampling = 1; // 1 to 4
    int verticalSampling = 1;
};

struct JpegFrame {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<JpegComponent> components;
};

// Reads the first frame header of a JPEG file. False when the file has none
// before its first scan, or an impossible one.
bool ReadJpegFrame(const std::string& path, JpegFrame* frame);

// The bytes of DCT coefficients a decoder keeps for the whole frame.
std::int64_t CoefficientBytes(const JpegFrame& frame);

} // namespace lumetra::image
