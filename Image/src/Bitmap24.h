// A 24-bit RGB bitmap in memory, rows top-down, each row on a 4-byte boundary.
#pragma once

#include "VipsImageHandle.h"

#include <cstdint>
#include <vector>

namespace lumetra::image {

struct Bitmap24 {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bits;

    const std::uint8_t* Pixel(int x, int y) const {
        return bits.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
    }
};

// Copies a three-band 8-bit image held in memory.
Bitmap24 BitmapFromImage(VipsImage* image);

} // namespace lumetra::image
