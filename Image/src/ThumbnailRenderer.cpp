/*
 * Renders a picture, from a file or from memory, into a box-sized bitmap on a background colour.
 * The three entry points differ only in where the picture data comes from: each fills a
 * PictureInfo and an opener callback and hands both to Render. Render works out the placement, has
 * ScaledUpright build the scaled and turned picture, sets it on the background, and has
 * RenderToMemory compute the result before copying it to a bitmap. The abort check travels along
 * the whole chain, and failures come back as a RenderStatus.
 */
#include "ThumbnailRenderer.h"

#include <algorithm>
#include <functional>

namespace lumetra::image {

namespace {

using PictureOpener = std::function<OpenStatus(int shrink, VipsImagePtr* out)>;

// The picture's stored pixels, scaled to their share of the box and turned
// upright.
RenderStatus ScaledUpright(const PictureInfo& info, const PictureOpener& open, const Placement& at,
                           const ThumbnailRequest& request, Rgb background, const AbortCheck& abort,
                           VipsImagePtr* out) {
    // The placement describes the upright picture, but the decoder delivers stored pixels. For a
    // quarter turn, an upright share of 80 x 120 is therefore scaled as 120 x 80 and becomes 80 x
    // 120 in TurnUpright.
    const bool swap = SwapsAxes(info.orientation);
    const int width = static_cast<int>(swap ? at.height : at.width);
    const int height = static_cast<int>(swap ? at.width : at.height);
    int shrink = ShrinkOnLoad(info.format, info.storedWidth(), info.storedHeight(), width, height);
    VipsImagePtr picture;
    if (OpenStatus opened = open(shrink, &picture); opened != OpenStatus::Ok)
        return RenderStatusOf(opened);
    // Guarded before any other step is attached, so every later step pulls its pixels through the
    // checkpoint.
    if (!GuardWithAbort(&picture, abort))
        return ClassifyVipsFailure();
    // Decoders without shrink-on-load (HEIF, JPEG XL, PNG, TIFF) hand out the
    // whole picture: box-shrink it first, as the resize would, so that the
    // colour conversion works on thumbnail-sized pixels. Alpha is left to
    // the composition, which must see it unaveraged.
    if (const int factor = std::min(picture->Xsize / width, picture->Ysize / height) / 2;
        factor >= 2 && !vips_image_hasalpha(picture.get())) {
        // Half the smaller ratio is used, which leaves the final resize about a factor of two to
        // filter. 6000 x 4000 for 600 x 400 gives min(10, 10) / 2 = 5, so 1200 x 800 goes on.
        // Ratios below 4 give a factor under 2 and skip this step.
        VipsImage* t = nullptr;
        if (vips_shrink(picture.get(), &t, factor, factor, nullptr))
            return ClassifyVipsFailure();
        // Drops only this handle; the lazy shrink holds its own reference to its input.
        picture.reset(t);
    }
    VipsImagePtr rgb;
    VipsImagePtr scaled;
    const auto quality = request.highQuality ? Interpolation::HighQuality : Interpolation::Fast;
    if (!ToRgb8(picture.get(), background, &rgb) ||
        !ScaleExact(rgb.get(), width, height, quality, &scaled))
        return ClassifyVipsFailure();
    return TurnUpright(scaled.get(), info.orientation, abort, out);
}

RenderStatus Render(const PictureInfo& info, const PictureOpener& open,
                    const ThumbnailRequest& request, const AbortCheck& abort, Thumbnail* out) {
    // Multiplied in 64 bits because two large int sides, such as 100000 x 100000, overflow 32
    // bits. A side below 1 gets the same answer as a box over the limit.
    if (request.boxWidth < 1 || request.boxHeight < 1 ||
        std::int64_t{request.boxWidth} * request.boxHeight > kMaxPicturePixels)
        return RenderStatus::OutOfMemory;
    // An abort raised beforehand returns without opening the picture. The first test is needed
    // because calling an empty std::function throws.
    if (abort && abort())
        return RenderStatus::Aborted;

    const Rgb background = RgbFromColorRef(request.background);
    const Placement at =
        ThumbnailPlacement(info.width, info.height, request.boxWidth, request.boxHeight);

    VipsImagePtr box;
    // A placement without area gives a plain background box. This also keeps zero out of the
    // divisions in ScaledUpright.
    if (at.width > 0 && at.height > 0) {
        VipsImagePtr upright;
        RenderStatus status = ScaledUpright(info, open, at, request, background, abort, &upright);
        if (status != RenderStatus::Ok)
            return status;
        if (!PlaceOn(upright.get(), static_cast<int>(at.x), static_cast<int>(at.y),
                     request.boxWidth, request.boxHeight, background, &box))
            return ClassifyVipsFailure();
    } else if (!BackgroundImage(request.boxWidth, request.boxHeight, background, &box)) {
        return ClassifyVipsFailure();
    }

    VipsImagePtr pixels;
    RenderStatus status = RenderToMemory(box.get(), abort, &pixels);
    if (status != RenderStatus::Ok)
        return status;
    try {
        // The caller's Thumbnail is first written here, so every earlier failure leaves it as it
        // was.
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
    if (OpenStatus probed = ProbePicture(path, &info); probed != OpenStatus::Ok)
        return RenderStatusOf(probed);
    return RenderThumbnail(path, info, request, abort, out);
}

// `info` must come from the same file: its format picks the decoder, and its size and orientation
// decide the scaling.
RenderStatus RenderThumbnail(const std::string& path, const PictureInfo& info,
                             const ThumbnailRequest& request, const AbortCheck& abort,
                             Thumbnail* out) {
    auto open = [&](int shrink, VipsImagePtr* picture) {
        return OpenPicture(path, info.format, shrink, picture);
    };
    return Render(info, open, request, abort, out);
}

RenderStatus RenderThumbnailOf(VipsImage* picture, const ThumbnailRequest& request,
                               const AbortCheck& abort, Thumbnail* out) {
    // Ignores the shrink factor and hands out another reference, so the caller keeps its own.
    auto open = [picture](int, VipsImagePtr* opened) {
        *opened = ShareImage(picture);
        return OpenStatus::Ok;
    };
    // An in-memory picture is upright and has no shrink-on-load; any format
    // but JPEG says so.
    PictureInfo info;
    info.format = PictureFormat::Png;
    info.width = picture->Xsize;
    info.height = picture->Ysize;
    return Render(info, open, request, abort, out);
}

} // namespace lumetra::image
