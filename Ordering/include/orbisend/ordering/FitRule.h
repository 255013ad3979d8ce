// Places a shape in a container keeping its aspect ratio: whole and inside
// the container (fit, a print with white borders) or covering it and cut on
// two sides (fill). The work area draws the paper and the image with the
// same rule, so it takes any container, not just a canvas at the origin.
#pragma once

#include "orbisend/ordering/GeometryStatus.h"
#include "orbisend/ordering/GeometryTypes.h"

namespace orbisend {

enum class FitMode { Fit, Fill };

struct FitResult {
    IntRect placement; // centred in the container
    // How far the placement passes the container: left and top as negative
    // amounts, right and bottom as positive ones; all zero in fit mode.
    IntEdges margins;
};

class FitRule {
public:
    // Container and shape must have positive sizes (EmptyCanvas, EmptyImage).
    // A placement that leaves the 32-bit range gives TooLarge. The result is
    // written only on success.
    static GeometryStatus Place(const IntRect& container, IntSize shape, FitMode mode,
                                FitResult* result);
};

} // namespace orbisend
