// Placement arithmetic of thumbnails and print canvases. Plain integer
// geometry, shared by the renderers and the tests.
#pragma once

#include <cstdint>

namespace lumetra::image {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero; -1 when c is 0.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

struct Placement {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// Where a picture of width x height goes in a box: scaled to touch the box
// on its relatively longer side, centred on the other.
Placement ThumbnailPlacement(std::int64_t width, std::int64_t height, std::int64_t boxWidth,
                             std::int64_t boxHeight);

// Where a source of sourceWidth x sourceHeight goes on a canvas: the whole
// canvas when the aspect is not kept; otherwise fitted and centred, a
// one-pixel leftover being covered rather than left as a stripe.
Placement CanvasDestination(std::int64_t canvasWidth, std::int64_t canvasHeight,
                            std::int64_t sourceWidth, std::int64_t sourceHeight,
                            bool maintainAspect);

} // namespace lumetra::image
