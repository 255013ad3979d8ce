/*
 * Fits one rectangle into another using integers only. Both placement functions compare the aspect
 * ratios by cross-multiplying, pin the side that touches, get the other from MulDiv and centre it.
 */
#include "Geometry.h"

namespace lumetra::image {

std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0)
        return -1;
    // The operands here are pixel counts well inside 32 bits, so the product
    // fits in 64 bits.
    std::int64_t product = a * b;
    bool negative = (product < 0) != (c < 0);
    std::uint64_t n =
        product < 0 ? static_cast<std::uint64_t>(-product) : static_cast<std::uint64_t>(product);
    std::uint64_t d = c < 0 ? static_cast<std::uint64_t>(-c) : static_cast<std::uint64_t>(c);
    // Adding half the divisor to the magnitude rounds halves away from zero once the sign returns:
    // for -7 / 2, (7 + 1) / 2 is 4, giving -4.
    std::uint64_t q = (n + d / 2) / d;
    return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

Placement ThumbnailPlacement(std::int64_t width, std::int64_t height, std::int64_t boxWidth,
                             std::int64_t boxHeight) {
    Placement p;
    // For 400 x 300 in a 100 x 100 box, 30000 < 40000, so the width is 100, the height 75 and y
    // 12; the odd pixel falls below. Equal ratios take the other branch and fill the box.
    if (height * boxWidth < boxHeight * width) {
        p.width = boxWidth;
        p.height = MulDiv(height, boxWidth, width);
        p.y = (boxHeight - p.height) / 2;
    } else {
        p.width = MulDiv(width, boxHeight, height);
        p.height = boxHeight;
        p.x = (boxWidth - p.width) / 2;
    }
    return p;
}

Placement CanvasDestination(std::int64_t canvasWidth, std::int64_t canvasHeight,
                            std::int64_t sourceWidth, std::int64_t sourceHeight,
                            bool maintainAspect) {
    Placement p{0, 0, canvasWidth, canvasHeight};
    if (!maintainAspect)
        return p;
    if (canvasWidth * sourceHeight < canvasHeight * sourceWidth) {
        p.height = MulDiv(sourceHeight, canvasWidth, sourceWidth);
        p.y = (canvasHeight - p.height) / 2;
        // A 1000 x 990 source on a 100 x 100 canvas gives height 99, which is stretched to 100.
        if (canvasHeight - p.height == 1) {
            p.height = canvasHeight;
            p.y = 0;
        }
    } else {
        p.width = MulDiv(sourceWidth, canvasHeight, sourceHeight);
        p.x = (canvasWidth - p.width) / 2;
        if (canvasWidth - p.width == 1) {
            p.width = canvasWidth;
            p.x = 0;
        }
    }
    return p;
}

} // namespace lumetra::image
