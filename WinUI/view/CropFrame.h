// The crop of one print in the crop view: the turned picture's size, the
// printed part (a fixed size, moved within the picture) and how it maps onto
// a rectangle of the screen. Plain integers, so that tests call it directly.
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <QRect>

namespace orbisend {

class CropFrame {
public:
    CropFrame() = default;
    CropFrame(IntSize picture, IntRect clip) : picture_(picture), clip_(clip) {}

    IntSize Picture() const { return picture_; }
    const IntRect& Clip() const { return clip_; }
    // Whether any of the picture is cut off, so that the clip can move.
    bool CanMove() const;

    // Moves the clip by image pixels, kept inside the picture; false when
    // it stayed where it was.
    bool MoveBy(std::int32_t dx, std::int32_t dy);
    // The whole picture fitted into `area`, centred.
    QRect PictureOn(const QRect& area) const;
    // The clip on the screen when the picture lies at `shown`.
    QRect ClipOn(const QRect& shown) const;
    // Screen pixels to image pixels at that place.
    double ImagePixelsPerScreenPixel(const QRect& shown) const;

private:
    IntSize picture_;
    IntRect clip_;
};

} // namespace orbisend
