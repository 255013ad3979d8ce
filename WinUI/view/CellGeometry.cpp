#include "view/CellGeometry.h"

#include "orbisend/ordering/FitRule.h"
#include "orbisend/ordering/GeometryMath.h"

#include <algorithm>

namespace orbisend {

namespace {

// a × b / c rounded, for either sign of a.
std::int32_t Scale(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c <= 0)
        return 0;
    // Rounding the magnitude makes a negative value the exact mirror of the positive one. The
    // negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
    const std::int64_t magnitude = geometry_math::MulDivRounded(a < 0 ? -std::int64_t{a} : a, b, c);
    return static_cast<std::int32_t>(a < 0 ? -magnitude : magnitude);
}

std::int32_t RescaleAxis(std::int32_t cropOffset, std::int32_t oldLow, std::int32_t oldHigh,
                         std::int32_t oldSize, std::int32_t newLow, std::int32_t newHigh,
                         std::int32_t newSize) {
    if (cropOffset == 0 || oldSize <= 0)
        return 0;
    if (cropOffset >= oldHigh)
        return newHigh;
    if (cropOffset <= -oldLow)
        return -newLow;
    return std::clamp(Scale(cropOffset, newSize, oldSize), -newLow, newHigh);
}

// A bar dragged to its end must put the crop at the picture's edge: the crop offset
// counts cell pixels, and scaled up to picture pixels it can fall short of
// the edge by up to one cell pixel's worth.
std::int32_t ShiftAxis(std::int32_t cropOffset, std::int32_t low, std::int32_t high,
                       std::int32_t placed, std::int32_t image) {
    const std::int32_t shift = std::clamp(Scale(cropOffset, image, placed), low, high);
    const std::int32_t cellPixel = placed > 0 ? (image + placed - 1) / placed : 0;
    if (shift > 0 && high - shift < cellPixel)
        return high;
    if (shift < 0 && shift - low < cellPixel)
        return low;
    return shift;
}

} // namespace

bool CellGeometry::Place(const IntRect& imageBox, IntSize paperShape, IntSize image,
                         bool whiteBorders, CellPlacement* result) {
    FitResult paper;
    // The result is written only after both fits succeed, so a failure leaves the caller's
    // placement as it was.
    if (FitRule::Place(imageBox, paperShape, FitMode::Fit, &paper) != GeometryStatus::Ok)
        return false;
    FitResult placed;
    if (FitRule::Place(paper.placement, image, whiteBorders ? FitMode::Fit : FitMode::Fill,
                       &placed) != GeometryStatus::Ok)
        return false;
    CellPlacement out;
    out.paper = paper.placement;
    out.placed = placed.placement;
    // Overhang on each side, never negative, which keeps the range from -left to right valid for
    // the clamps. An image lying inside the paper gives 0 and cannot be moved.
    out.limits = {std::max(0, out.paper.left - out.placed.left),
                  std::max(0, out.paper.top - out.placed.top),
                  std::max(0, out.placed.right - out.paper.right),
                  std::max(0, out.placed.bottom - out.paper.bottom)};
    out.verticalBar = {out.paper.right + kBarGap, out.paper.top,
                       out.paper.right + kBarGap + kBarWidth, out.paper.bottom};
    out.horizontalBar = {out.paper.left, out.paper.bottom + kBarGap, out.paper.right,
                         out.paper.bottom + kBarGap + kBarWidth};
    *result = out;
    return true;
}

CropOffset CellGeometry::RescaleCropOffset(CropOffset cropOffset, const IntEdges& oldLimits,
                                           IntSize oldPlaced, const IntEdges& newLimits,
                                           IntSize newPlaced) {
    return {RescaleAxis(cropOffset.x, oldLimits.left, oldLimits.right, oldPlaced.cx, newLimits.left,
                        newLimits.right, newPlaced.cx),
            RescaleAxis(cropOffset.y, oldLimits.top, oldLimits.bottom, oldPlaced.cy, newLimits.top,
                        newLimits.bottom, newPlaced.cy)};
}

CropOffset CellGeometry::ClampCropOffset(CropOffset cropOffset, const IntEdges& limits) {
    return {std::clamp(cropOffset.x, -limits.left, limits.right),
            std::clamp(cropOffset.y, -limits.top, limits.bottom)};
}

IntRect CellGeometry::ShiftClip(const IntRect& centredClip, CropOffset cropOffset, IntSize placed,
                                IntSize image) {
    const std::int32_t dx = ShiftAxis(cropOffset.x, -centredClip.left, image.cx - centredClip.right,
                                      placed.cx, image.cx);
    const std::int32_t dy = ShiftAxis(cropOffset.y, -centredClip.top, image.cy - centredClip.bottom,
                                      placed.cy, image.cy);
    return {centredClip.left + dx, centredClip.top + dy, centredClip.right + dx,
            centredClip.bottom + dy};
}

CropOffset CellGeometry::CropOffsetForShift(CropOffset shift, IntSize placed, IntSize image) {
    return {Scale(shift.x, placed.cx, image.cx), Scale(shift.y, placed.cy, image.cy)};
}

} // namespace orbisend
