// How well the image's resolution serves its print, 0 to 100: 100 from three
// quarters of the product's optimal resolution up, 0 at a quarter or below,
// a straight line between. Shown per item and sent with the order.
#pragma once

#include "orbisend/ordering/GeometryStatus.h"
#include "orbisend/ordering/PrintGeometry.h"

#include <cstdint>

namespace orbisend {

class QualityIndicator {
public:
    // Below this the print looks blurred: the quality bar shows red and the
    // item is marked as of low resolution.
    static constexpr std::int32_t kLowLimit = 25;

    // The one rule both clients warn by: a print of this quality has too
    // few pixels for its size and will look blurred.
    static bool IsLowResolution(std::int32_t quality) { return quality < kLowLimit; }
    // What the warning says, in English: the headless client's words and
    // the desktop's English text.
    static constexpr const char* kLowResolutionExplanation =
        "Low resolution: the picture has too few pixels for this print size and will look "
        "blurred.";

    // Uses the geometry's image, canvas, print size, white-borders mode and
    // optimal resolution. The result is written only on success.
    static GeometryStatus Compute(const PrintGeometry& geometry, std::int32_t* quality);
};

} // namespace orbisend
