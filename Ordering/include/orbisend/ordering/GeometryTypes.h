// Plain integer shapes of the print geometry: rectangles as left, top, right,
// bottom (right and bottom exclusive), sizes, and amounts per edge.
#pragma once

#include <cstdint>

namespace orbisend {

struct IntSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;

    friend bool operator==(const IntSize&, const IntSize&) = default;
};

struct IntRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // 64-bit so that no pair of 32-bit coordinates can overflow.
    std::int64_t Width() const { return std::int64_t{right} - left; }
    std::int64_t Height() const { return std::int64_t{bottom} - top; }

    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// One value per edge: pixels cut from the image, or by which a placement
// passes its container.
struct IntEdges {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const IntEdges&, const IntEdges&) = default;
};

} // namespace orbisend
