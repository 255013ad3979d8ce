#include "orbisend/ordering/FitRule.h"

#include "orbisend/ordering/GeometryMath.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace orbisend {

using geometry_math::kMaxSide;
using geometry_math::MulDivRounded;

namespace {

bool InInt32Range(std::int64_t v) {
    return v >= -kMaxSide - 1 && v <= kMaxSide;
}

// A side computed from the ratio that lands within one pixel of the
// container's side takes that side, so rounding never leaves a one-pixel
// white line or a one-pixel cut.
std::int64_t SnapToSide(std::int64_t computed, std::int64_t side) {
    return std::llabs(computed - side) <= 1 ? side : computed;
}

} // namespace

GeometryStatus FitRule::Place(const IntRect& container, IntSize shape, FitMode mode,
                              FitResult* result) {
    if (!result) {
        return GeometryStatus::MissingResult;
    }
    const std::int64_t kw = container.Width();
    const std::int64_t kh = container.Height();
    if (kw <= 0 || kh <= 0) {
        return GeometryStatus::EmptyCanvas;
    }
    if (kw > kMaxSide || kh > kMaxSide) {
        return GeometryStatus::TooLarge;
    }
    const std::int64_t sw = shape.cx;
    const std::int64_t sh = shape.cy;
    if (sw <= 0 || sh <= 0) {
        return GeometryStatus::EmptyImage;
    }

    // The container is relatively narrower than the shape when kw × sh < sw × kh.
    const bool containerNarrower = kw * sh < sw * kh;
    const bool takeContainerWidth = mode == FitMode::Fit ? containerNarrower : !containerNarrower;
    std::int64_t width = kw;
    std::int64_t height = kh;
    if (takeContainerWidth) {
        height = SnapToSide(MulDivRounded(sh, kw, sw), kh);
    } else {
        width = SnapToSide(MulDivRounded(sw, kh, sh), kw);
    }
    if (width > kMaxSide || height > kMaxSide) {
        return GeometryStatus::TooLarge;
    }

    // Centred with the division cutting toward zero: an odd overhang puts the
    // extra pixel on the right or bottom.
    const std::int64_t left = container.left + (kw - width) / 2;
    const std::int64_t top = container.top + (kh - height) / 2;
    const std::int64_t right = left + width;
    const std::int64_t bottom = top + height;
    if (!InInt32Range(left) || !InInt32Range(top) || !InInt32Range(right) ||
        !InInt32Range(bottom)) {
        return GeometryStatus::TooLarge;
    }

    FitResult fitted;
    fitted.placement = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                        static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    fitted.margins = {
        static_cast<std::int32_t>(std::min<std::int64_t>(0, left - container.left)),
        static_cast<std::int32_t>(std::min<std::int64_t>(0, top - container.top)),
        static_cast<std::int32_t>(std::max<std::int64_t>(0, right - container.right)),
        static_cast<std::int32_t>(std::max<std::int64_t>(0, bottom - container.bottom))};
    *result = fitted;
    return GeometryStatus::Ok;
}

} // namespace orbisend
