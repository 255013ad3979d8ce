// Thumbnails: a picture scaled into a box and centred on a background. Free
// of threads and state; the abort check is the only thing another thread
// touches while a thumbnail renders.
#pragma once

#include "Bitmap24.h"
#include "Geometry.h"
#include "PictureFile.h"
#include "PixelOps.h"

#include <string>

namespace lumetra::image {

struct ThumbnailRequest {
    int boxWidth = 0;
    int boxHeight = 0;
    COLORREF background = 0;
    bool highQuality = false;
};

struct Thumbnail {
    Bitmap24 bitmap;     // boxWidth x boxHeight
    Placement placement; // where the picture was drawn in the box
};

// Renders a thumbnail of the picture file at `path`. The placement is
// computed from the picture's full size; JPEG pictures are decoded only at
// the size the box needs.
RenderStatus RenderThumbnail(const std::string& path, const ThumbnailRequest& request,
                             const AbortCheck& abort, Thumbnail* out);

// The same for a picture already probed.
RenderStatus RenderThumbnail(const std::string& path, const PictureInfo& info,
                             const ThumbnailRequest& request, const AbortCheck& abort,
                             Thumbnail* out);

// The same for a picture in memory, or a pipeline such as a canvas, upright.
RenderStatus RenderThumbnailOf(VipsImage* picture, const ThumbnailRequest& request,
                               const AbortCheck& abort, Thumbnail* out);

} // namespace lumetra::image
