#include "view/ThumbnailLayout.h"

#include "orbisend/ordering/GeometryMath.h"

#include <algorithm>

namespace orbisend {

namespace {

// The image box's height at zoom 0; its width there follows the aspect.
constexpr std::int32_t kBaseHeight = 99;
constexpr double kMinAspect = 0.5;
constexpr double kMaxAspect = 4.0;

// The largest box of ratio d : 99 inside `room`.
IntSize LargestBox(IntSize room, std::int32_t d) {
    using geometry_math::MulDivRounded;
    if (std::int64_t{room.cx} * kBaseHeight <= std::int64_t{d} * room.cy)
        return {room.cx, static_cast<std::int32_t>(MulDivRounded(room.cx, kBaseHeight, d))};
    return {static_cast<std::int32_t>(MulDivRounded(room.cy, d, kBaseHeight)), room.cy};
}

// Below zoom 100 the box shrinks toward d x 99 in proportion.
IntSize Zoomed(IntSize box, std::int32_t d, std::int32_t zoom) {
    if (zoom >= 100)
        return box;
    if (d < box.cx)
        box.cx = d + zoom * (box.cx - d) / 100;
    if (box.cy >= kBaseHeight + 1)
        box.cy = kBaseHeight + (box.cy - kBaseHeight) * zoom / 100;
    return box;
}

} // namespace

std::int32_t ClampZoom(std::int32_t zoom) {
    zoom = std::clamp(zoom, 0, 100);
    return zoom - zoom % 10;
}

bool ComputeThumbnailLayout(const ThumbnailLayoutInput& in, ThumbnailLayout* result) {
    ThumbnailLayout out;
    // Room for a scroll bar is kept even when none shows, so that the cells
    // do not jump when one appears.
    out.available.cx = in.clientWidth - 4 - (in.scrollBarShown ? 0 : in.scrollBarWidth);
    out.available.cy = in.clientHeight - in.listLineHeight;
    if (out.available.cx <= 0 || out.available.cy <= 0)
        return false;

    const std::int32_t n = std::max(in.captionLines, 0);
    out.captionHeight = n > 0 ? n * in.captionLineHeight + 12 : 8;
    const auto d = static_cast<std::int32_t>(std::clamp(in.canvasAspect, kMinAspect, kMaxAspect) *
                                             kBaseHeight);
    IntSize room = in.indicators
                       ? IntSize{out.available.cx - 26,
                                 out.available.cy - out.captionHeight - 11 + (n == 0 ? 2 : 0)}
                       : IntSize{out.available.cx - 8, out.available.cy - out.captionHeight};
    if (room.cx <= 0 || room.cy <= 0)
        return false;
    const IntSize box = Zoomed(LargestBox(room, d), d, ClampZoom(in.zoom));
    if (box.cx <= 0 || box.cy <= 0)
        return false;

    IntSize boxAt{4, out.captionHeight - 4};
    std::int32_t captionLeft = 4;
    out.cell = {box.cx + 8, box.cy + out.captionHeight};
    if (in.indicators) {
        boxAt.cx = 13;
        captionLeft = 8;
        if (n > 0)
            boxAt.cy += 2;
        out.cell = {box.cx + 26, box.cy + out.captionHeight + (n > 0 ? 11 : 9)};
    }
    out.imageBox = {boxAt.cx, boxAt.cy, boxAt.cx + box.cx, boxAt.cy + box.cy};
    out.captions = {captionLeft, 4, out.cell.cx - 4, 4 + n * in.captionLineHeight};
    if ((in.screen.cx > 0 && out.cell.cx > in.screen.cx) ||
        (in.screen.cy > 0 && out.cell.cy > in.screen.cy))
        return false;

    // The columns share the room left over, so that the last one ends at the
    // window's edge; a window too narrow for two cells gets one column as
    // wide as itself.
    const std::int32_t gap = 2 * in.frameWidth + in.scrollBarWidth;
    const std::int32_t pitch = out.cell.cx + gap;
    const std::int32_t k = pitch > 0 ? out.available.cx / pitch : 0;
    if (k >= 2) {
        const std::int32_t r = (out.available.cx % pitch) / k;
        out.spacing.cx = pitch + r;
        if (r > 0 && k * (pitch + r) >= out.available.cx)
            --out.spacing.cx;
        out.columns = k;
    } else {
        out.spacing.cx = out.available.cx - 1;
        out.columns = 1;
    }
    out.spacing.cy = out.cell.cy + 3 * in.listLineHeight;
    *result = out;
    return true;
}

} // namespace orbisend
