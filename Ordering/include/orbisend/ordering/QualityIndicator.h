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

    // Uses the geometry's image, canvas, print size, white-borders mode and
    // optimal resolution. The result is written only on success.
    static GeometryStatus Compute(const PrintGeometry& geometry, std::int32_t* quality);
};

} // namespace orbisend
