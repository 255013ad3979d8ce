// Where an item's print lies in its thumbnail cell: the paper fitted into the
// image box, the image placed on the paper as it will be printed, the
// crop-position bars beside the paper and how far the crop window may move.
// Also the crop offset of the crop window: kept in step when the cell changes size,
// and turned into the clip rectangle that is printed. Plain integers, so
// tests call it directly.
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <cstdint>

namespace orbisend {

struct CellPlacement {
    IntRect paper;         // cell pixels
    IntRect placed;        // the whole image on the paper; may pass it when cropping
    IntEdges limits;       // how far the crop window may move left, up, right, down
    IntRect verticalBar;   // just right of the paper
    IntRect horizontalBar; // just below the paper
};

struct CropOffset {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const CropOffset&, const CropOffset&) = default;
};

class CellGeometry {
public:
    static constexpr std::int32_t kBarWidth = 5;
    static constexpr std::int32_t kBarGap = 2;

    // `paperShape` is the canvas (or the image itself when the item has no
    // product); `whiteBorders` fits the image on the paper, else it fills it.
    static bool Place(const IntRect& imageBox, IntSize paperShape, IntSize image, bool whiteBorders,
                      CellPlacement* result);

    // The crop offset after the placement changed size: in proportion, and a crop offset
    // resting at a limit stays at the new limit.
    static CropOffset RescaleCropOffset(CropOffset cropOffset, const IntEdges& oldLimits,
                                        IntSize oldPlaced, const IntEdges& newLimits,
                                        IntSize newPlaced);

    // Whether the crop window can move at all.
    static bool CanMove(const IntEdges& limits) {
        return limits.left + limits.right + limits.top + limits.bottom > 0;
    }

    // Keeps the crop offset within the limits.
    static CropOffset ClampCropOffset(CropOffset cropOffset, const IntEdges& limits);

    // The centred clip rectangle moved by the crop offset, turned into image
    // pixels in proportion to the placed size and kept inside the image.
    static IntRect ShiftClip(const IntRect& centredClip, CropOffset cropOffset, IntSize placed,
                             IntSize image);

    // The crop offset that moves the centred clip by `shift` image pixels: what
    // ShiftClip undoes, so that a crop kept in image pixels comes back at
    // any cell size.
    static CropOffset CropOffsetForShift(CropOffset shift, IntSize placed, IntSize image);
};

} // namespace orbisend
