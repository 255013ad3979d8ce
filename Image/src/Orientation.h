// EXIF orientation: how the stored pixels of a picture turn upright. Cameras
// store a photo taken on its side as the sensor saw it and say in the tag how
// to show it; every size, crop and pixel the object hands out is upright.
#pragma once

#include "PixelOps.h"

#include <cstdint>

namespace lumetra::image {

// Orientation 1 (already upright) to 8; anything else counts as 1.
int NormalOrientation(int orientation);

// Orientations 5 to 8 turn the picture a quarter: its stored width is its
// upright height.
bool SwapsAxes(int orientation);

// The orientation that shows the stored pixels as `orientation` does, then
// turned by `quarterTurns` quarter turns clockwise (any count; negative
// turns anticlockwise). A user's turn joins the file's own this way, so that
// the picture is still turned once, after it was scaled: quarter turns move
// pixels without resampling them.
int TurnedOrientation(int orientation, int quarterTurns);

// A rectangle in continuous pixel coordinates.
struct Area {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The stored pixels under an upright area of a picture whose stored pixels
// are storedWidth x storedHeight.
Area StoredArea(const Area& upright, int orientation, double storedWidth, double storedHeight);

// Pictures larger than this are turned through a temporary file (see
// TurnStore), unless none can be made.
inline constexpr std::int64_t kTurnInMemoryBytes = std::int64_t{32} << 20;

// Turns stored pixels upright. A turned image is computed first, into memory
// or for a large one into a temporary file, because turning reads it out of
// order; `abort` may be empty.
RenderStatus TurnUpright(VipsImage* in, int orientation, const AbortCheck& abort,
                         VipsImagePtr* out);

} // namespace lumetra::image
