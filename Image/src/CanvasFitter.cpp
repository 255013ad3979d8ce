#include "CanvasFitter.h"

#include "Orientation.h"

#include <algorithm>
#include <cmath>

namespace lumetra::image {

namespace {

// Failed leaves the switch for the shared return below, so a value outside the enum also becomes
// Failed.
CanvasStatus StatusOf(RenderStatus status) {
    switch (status) {
    case RenderStatus::Ok:
        return CanvasStatus::Ok;
    case RenderStatus::Aborted:
        return CanvasStatus::Aborted;
    case RenderStatus::OutOfMemory:
        return CanvasStatus::OutOfMemory;
    case RenderStatus::Failed:
        break;
    }
    return CanvasStatus::Failed;
}

// The picture part to draw and where it lands: the source rectangle cut to
// the picture's bounds, and the same cut applied to the destination.
struct DrawnPart {
    double left, top, right, bottom;  // in picture pixels
    std::int64_t x, y, width, height; // on the canvas
};

std::optional<DrawnPart> VisiblePart(const Placement& source, const Placement& destination,
                                     int pictureWidth, int pictureHeight) {
    DrawnPart part;
    part.left = std::max<double>(source.x, 0);
    part.top = std::max<double>(source.y, 0);
    part.right = std::min<double>(source.x + source.width, pictureWidth);
    part.bottom = std::min<double>(source.y + source.height, pictureHeight);
    // An empty source rectangle also leaves here, so the divisions below never see a zero width or
    // height.
    if (part.right <= part.left || part.bottom <= part.top)
        return std::nullopt;

    const double sx = static_cast<double>(destination.width) / source.width;
    const double sy = static_cast<double>(destination.height) / source.height;
    // Both edges are rounded and the size is taken from their difference, so the drawn part stays
    // on the pixel grid of the whole destination. For a picture 100 wide, a clip at x -50 of width
    // 200 and a destination 100 wide at 0, sx is 0.5, the edges fall at 25 and 75, and the part is
    // 50 wide.
    auto x0 = std::llround(destination.x + (part.left - source.x) * sx);
    auto x1 = std::llround(destination.x + (part.right - source.x) * sx);
    auto y0 = std::llround(destination.y + (part.top - source.y) * sy);
    auto y1 = std::llround(destination.y + (part.bottom - source.y) * sy);
    part.x = x0;
    part.y = y0;
    part.width = x1 - x0;
    part.height = y1 - y0;
    // A thin sliver can round to nothing; it then counts as not visible, and FitCanvas draws plain
    // background.
    if (part.width <= 0 || part.height <= 0)
        return std::nullopt;
    return part;
}

// Where a part drawn at `at` on the canvas lands once the canvas is turned
// a quarter counter-clockwise: its top edge becomes the left edge.
Placement TurnedPlacement(const Placement& at, int canvasWidth) {
    return {at.y, canvasWidth - at.x - at.width, at.height, at.width};
}

// The visible part of the picture, scaled to its place and set on the canvas.
// The part is cut from the stored pixels and turned upright once scaled, so
// that only canvas-sized pixels are ever turned. A canvas that turns to
// landscape turns the part with it before it is placed: quarter turns move
// pixels without changing them, so one turn does for both and a phone's
// portrait, stored on its side, is not turned at all.
CanvasStatus DrawPicture(const std::string& path, const PictureInfo& info, const DrawnPart& part,
                         const CanvasRequest& request, Rgb background, const AbortCheck& abort,
                         VipsImagePtr* canvas) {
    const Area stored = StoredArea({part.left, part.top, part.right, part.bottom}, info.orientation,
                                   info.storedWidth(), info.storedHeight());
    const bool swap = SwapsAxes(info.orientation);
    const int width = static_cast<int>(swap ? part.height : part.width);
    const int height = static_cast<int>(swap ? part.width : part.height);
    int shrink = ShrinkOnLoad(info.format, stored.right - stored.left, stored.bottom - stored.top,
                              width, height);
    VipsImagePtr picture;
    if (OpenStatus opened = OpenPicture(path, info.format, shrink, &picture);
        opened != OpenStatus::Ok)
        return StatusOf(RenderStatusOf(opened));
    // Decoding is most of the work: it stops within a few lines.
    if (!GuardWithAbort(&picture, abort))
        return StatusOf(ClassifyVipsFailure());

    // Stored pixels to decoded pixels; the crop is widened to whole pixels.
    const double fx = static_cast<double>(picture->Xsize) / info.storedWidth();
    const double fy = static_cast<double>(picture->Ysize) / info.storedHeight();
    int left = std::clamp(static_cast<int>(std::floor(stored.left * fx)), 0, picture->Xsize - 1);
    int top = std::clamp(static_cast<int>(std::floor(stored.top * fy)), 0, picture->Ysize - 1);
    int right =
        std::clamp(static_cast<int>(std::ceil(stored.right * fx)), left + 1, picture->Xsize);
    int bottom =
        std::clamp(static_cast<int>(std::ceil(stored.bottom * fy)), top + 1, picture->Ysize);

    VipsImage* t = nullptr;
    VipsImagePtr cropped;
    if (vips_crop(picture.get(), &t, left, top, right - left, bottom - top, nullptr))
        return StatusOf(ClassifyVipsFailure());
    cropped.reset(t);

    VipsImagePtr rgb;
    VipsImagePtr scaled;
    if (!ToRgb8(cropped.get(), background, &rgb) ||
        !ScaleExact(rgb.get(), width, height, Interpolation::HighQuality, &scaled))
        return StatusOf(ClassifyVipsFailure());
    const bool turn = TurnsCanvas(request);
    const int orientation = turn ? TurnedOrientation(info.orientation, -1) : info.orientation;
    VipsImagePtr upright;
    if (RenderStatus turned = TurnUpright(scaled.get(), orientation, abort, &upright);
        turned != RenderStatus::Ok)
        return StatusOf(turned);
    Placement at{part.x, part.y, part.width, part.height};
    if (turn)
        at = TurnedPlacement(at, request.width);
    const CanvasSize size = DrawnSize(request);
    if (!PlaceOn(upright.get(), static_cast<int>(at.x), static_cast<int>(at.y), size.width,
                 size.height, background, canvas))
        return StatusOf(ClassifyVipsFailure());
    return CanvasStatus::Ok;
}

} // namespace

bool TurnsCanvas(const CanvasRequest& request) {
    return request.rotatePortrait && request.width < request.height;
}

CanvasSize DrawnSize(const CanvasRequest& request) {
    if (TurnsCanvas(request))
        return {request.height, request.width};
    return {request.width, request.height};
}

CanvasStatus DrawCanvas(const std::string& path, const PictureInfo& info,
                        const CanvasRequest& request, const AbortCheck& abort, VipsImagePtr* out) {
    if (request.width <= 0 || request.height <= 0)
        return CanvasStatus::Failed;
    if (std::int64_t{request.width} * request.height > kMaxCanvasPixels)
        return CanvasStatus::OutOfMemory;
    if (abort && abort())
        return CanvasStatus::Aborted;

    Placement source{0, 0, info.width, info.height};
    if (request.clip && request.clip->width > 0 && request.clip->height > 0)
        source = *request.clip;
    const Placement destination = CanvasDestination(request.width, request.height, source.width,
                                                    source.height, request.maintainAspect);
    const Rgb background = RgbFromColorRef(request.background);

    if (auto part = VisiblePart(source, destination, info.width, info.height))
        return DrawPicture(path, info, *part, request, background, abort, out);
    const CanvasSize size = DrawnSize(request);
    if (!BackgroundImage(size.width, size.height, background, out))
        return StatusOf(ClassifyVipsFailure());
    return CanvasStatus::Ok;
}

CanvasStatus FitCanvas(const std::string& path, const PictureInfo& info,
                       const CanvasRequest& request, const AbortCheck& abort, Canvas* out) {
    VipsImagePtr canvas;
    if (CanvasStatus drawn = DrawCanvas(path, info, request, abort, &canvas);
        drawn != CanvasStatus::Ok)
        return drawn;
    VipsImagePtr pixels;
    if (RenderStatus rendered = RenderToMemory(canvas.get(), abort, &pixels);
        rendered != RenderStatus::Ok)
        return StatusOf(rendered);
    out->image = std::move(pixels);
    out->xDpi = request.xDpi;
    out->yDpi = request.yDpi;
    return CanvasStatus::Ok;
}

} // namespace lumetra::image
