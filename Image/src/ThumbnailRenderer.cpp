#include "ThumbnailRenderer.h"

#include <functional>

namespace lumetra::image {

namespace {

using PictureOpener = std::function<OpenStatus(int shrink, VipsImagePtr* out)>;

RenderStatus Render(int width, int height, PictureFormat format, const PictureOpener& open,
                    const ThumbnailRequest& request, const AbortCheck& abort, Thumbnail* out) {
    if (request.boxWidth < 1 || request.boxHeight < 1 ||
        std::int64_t{request.boxWidth} * request.boxHeight > kMaxPicturePixels)
        return RenderStatus::OutOfMemory;
    if (abort && abort())
        return RenderStatus::Aborted;

    const Rgb background = RgbFromColorRef(request.background);
    const Placement at = ThumbnailPlacement(width, height, request.boxWidth, request.boxHeight);

    VipsImagePtr box;
    if (at.width > 0 && at.height > 0) {
        int shrink = ShrinkOnLoad(format, width, height, static_cast<double>(at.width),
                                  static_cast<double>(at.height));
        VipsImagePtr picture;
        switch (open(shrink, &picture)) {
        case OpenStatus::Ok:
            break;
        case OpenStatus::OutOfMemory:
            return RenderStatus::OutOfMemory;
        default:
            return RenderStatus::Failed;
        }
        if (abort) {
            VipsImagePtr checked;
            if (!AbortCheckpoint(picture.get(), abort, &checked))
                return ClassifyVipsFailure();
            picture = std::move(checked);
        }
        VipsImagePtr rgb;
        VipsImagePtr scaled;
        const auto quality = request.highQuality ? Interpolation::HighQuality : Interpolation::Fast;
        if (!ToRgb8(picture.get(), background, &rgb) ||
            !ScaleExact(rgb.get(), static_cast<int>(at.width), static_cast<int>(at.height), quality,
                        &scaled) ||
            !PlaceOn(scaled.get(), static_cast<int>(at.x), static_cast<int>(at.y), request.boxWidth,
                     request.boxHeight, background, &box))
            return ClassifyVipsFailure();
    } else if (!BackgroundImage(request.boxWidth, request.boxHeight, background, &box)) {
        return ClassifyVipsFailure();
    }

    VipsImagePtr pixels;
    RenderStatus status = RenderToMemory(box.get(), abort, &pixels);
    if (status != RenderStatus::Ok)
        return status;
    try {
        out->bitmap = BitmapFromImage(pixels.get());
    } catch (const std::bad_alloc&) {
        return RenderStatus::OutOfMemory;
    }
    out->placement = at;
    return RenderStatus::Ok;
}

} // namespace

RenderStatus RenderThumbnail(const std::string& path, const ThumbnailRequest& request,
                             const AbortCheck& abort, Thumbnail* out) {
    PictureInfo info;
    switch (ProbePicture(path, &info)) {
    case OpenStatus::Ok:
        break;
    case OpenStatus::OutOfMemory:
        return RenderStatus::OutOfMemory;
    default:
        return RenderStatus::Failed;
    }
    return RenderThumbnail(path, info, request, abort, out);
}

RenderStatus RenderThumbnail(const std::string& path, const PictureInfo& info,
                             const ThumbnailRequest& request, const AbortCheck& abort,
                             Thumbnail* out) {
    auto open = [&](int shrink, VipsImagePtr* picture) {
        return OpenPicture(path, info.format, shrink, picture);
    };
    return Render(info.width, info.height, info.format, open, request, abort, out);
}

RenderStatus RenderThumbnailOf(VipsImage* picture, const ThumbnailRequest& request,
                               const AbortCheck& abort, Thumbnail* out) {
    auto open = [picture](int, VipsImagePtr* opened) {
        *opened = ShareImage(picture);
        return OpenStatus::Ok;
    };
    // An in-memory picture has no shrink-on-load; any format but JPEG says so.
    return Render(picture->Xsize, picture->Ysize, PictureFormat::Png, open, request, abort, out);
}

} // namespace lumetra::image
