// Print canvases: a picture, or a clipped part of it, fitted onto a canvas of
// a product's pixel size at a resolution, optionally turned from portrait to
// landscape. Free of threads and state.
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

// `abort` may be empty; when it answers true the work stops within a few
// rows of pixels with CanvasStatus::Aborted.
CanvasStatus FitCanvas(const std::string& path, const PictureInfo& info,
                       const CanvasRequest& request, const AbortCheck& abort, Canvas* out);

} // namespace lumetra::image
