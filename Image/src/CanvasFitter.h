// Print canvases: a picture, or a clipped part of it, fitted onto a canvas of
// a product's pixel size at a resolution, optionally turned from portrait to
// landscape. Free of threads and state.
//
// A canvas is a pipeline of libvips operations: its pixels are computed
// only when it is pulled (PullStrips), strip by strip, and a print file is
// encoded as they come, so a poster is never held whole. Only a picture
// that must be turned is held, scaled, in memory (turning reads it out of
// order).
#pragma once

#include "Geometry.h"
#include "PictureFile.h"
#include "PixelOps.h"

#include <optional>
#include <string>

namespace lumetra::image {

// The largest canvas drawn, in pixels (3 bytes each in memory).
inline constexpr std::int64_t kMaxCanvasPixels = std::int64_t{1} << 27;

struct CanvasRequest {
    int width = 0;
    int height = 0;
    // Part of the picture to draw, in its pixels; may reach beyond the
    // picture. Used only when both its width and height are positive.
    std::optional<Placement> clip;
    unsigned xDpi = 0;
    unsigned yDpi = 0;
    COLORREF background = 0;
    bool maintainAspect = true;
    bool rotatePortrait = false;
};

enum class CanvasStatus { Ok, Aborted, OutOfMemory, Failed };

struct Canvas {
    VipsImagePtr image; // three-band 8-bit, in memory
    unsigned xDpi = 0;
    unsigned yDpi = 0;
};

// Whether the canvas is turned from portrait to landscape, a quarter turn
// counter-clockwise: the top edge becomes the left edge.
bool TurnsCanvas(const CanvasRequest& request);

struct CanvasSize {
    int width = 0;
    int height = 0;
};
// The size of the canvas drawn: a turned canvas has its sides swapped.
CanvasSize DrawnSize(const CanvasRequest& request);

// The canvas as a pipeline, three-band 8-bit, of DrawnSize(request). `abort`
// may be empty; it must outlive the result, whose pixels then stop within a
// few rows with a failure once it answers true.
CanvasStatus DrawCanvas(const std::string& path, const PictureInfo& info,
                        const CanvasRequest& request, const AbortCheck& abort, VipsImagePtr* out);

// The canvas computed into memory. `abort` may be empty; when it answers
// true the work stops within a few rows of pixels with CanvasStatus::Aborted.
CanvasStatus FitCanvas(const std::string& path, const PictureInfo& info,
                       const CanvasRequest& request, const AbortCheck& abort, Canvas* out);

} // namespace lumetra::image
