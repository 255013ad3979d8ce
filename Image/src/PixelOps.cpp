#include "PixelOps.h"

#include <algorithm>
#include <cstring>

namespace lumetra::image {

namespace {

VipsArrayDoublePtr ColourArray(Rgb c) {
    return VipsArrayDoublePtr(vips_array_double_newv(3, c.red, c.green, c.blue));
}

// Adopts the result of a libvips call that returned `failed`. The result is
// taken by reference: it is read only after the call has filled it in.
bool Take(int failed, VipsImage* const& result, VipsImagePtr* out) {
    if (failed)
        return false;
    // The handle reset here is often the one that supplied the call's input. That works because a
    // libvips result holds its own reference to its input. A failed call leaves the handle
    // untouched.
    out->reset(result);
    return true;
}

// Judged on the picture as it came in: an embedded profile describes those bands, and only an RGB
// one still fits after the conversion to RGB.
bool KeepsColourProfile(VipsInterpretation interpretation, int bands) {
    return (interpretation == VIPS_INTERPRETATION_sRGB ||
            interpretation == VIPS_INTERPRETATION_RGB16) &&
           bands >= 3;
}

bool HasColourProfile(VipsImage* image) {
    return vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0;
}

// RGB and grey pictures with a colour profile of their own (Display P3 from
// phones, Adobe RGB from cameras) are turned into sRGB through it, so that
// what is shown and printed means the colours the picture means. CMYK goes
// its own way through vips_colourspace. A profile that cannot be used is
// ignored rather than making the picture unreadable.
bool FromProfileToSrgb(VipsImagePtr* image) {
    const VipsInterpretation interpretation = vips_image_guess_interpretation(image->get());
    const bool rgbOrGrey =
        interpretation == VIPS_INTERPRETATION_sRGB || interpretation == VIPS_INTERPRETATION_RGB16 ||
        interpretation == VIPS_INTERPRETATION_B_W || interpretation == VIPS_INTERPRETATION_GREY16;
    if (!rgbOrGrey || !HasColourProfile(image->get()))
        return false;
    VipsImage* t = nullptr;
    if (vips_icc_transform(image->get(), &t, "srgb", "embedded", TRUE, "depth", 8, nullptr)) {
        vips_error_clear();
        return false;
    }
    image->reset(t);
    return true;
}

// Passes pixels through without copying them: the input region is prepared for the requested area
// and the output is pointed at it. libvips calls this from its worker threads, so the abort
// callback must bear concurrent calls.
int CheckpointGenerate(VipsRegion* out, void* sequence, void*, void* b, gboolean*) {
    auto* input = static_cast<VipsRegion*>(sequence);
    const auto* abort = static_cast<const AbortCheck*>(b);
    if ((*abort)()) {
        // Nothing here sets the flag in EvalContext. RenderToMemory recognises this failure by
        // asking the callback again, so a callback that has said true must keep saying so.
        vips_error("Lumetra.Image", "aborted");
        return -1;
    }
    if (vips_region_prepare(input, &out->valid))
        return -1;
    return vips_region_region(out, input, &out->valid, out->valid.left, out->valid.top);
}

} // namespace

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
Rgb RgbFromColorRef(COLORREF color) {
    return Rgb{static_cast<double>(color & 0xFF), static_cast<double>((color >> 8) & 0xFF),
               static_cast<double>((color >> 16) & 0xFF)};
}

bool ToRgb8(VipsImage* in, Rgb background, VipsImagePtr* out) {
    VipsInterpretation interpretation = vips_image_guess_interpretation(in);
    bool keepProfile = KeepsColourProfile(interpretation, in->Bands);
    VipsImagePtr image = ShareImage(in);
    VipsImage* t = nullptr;

    if (FromProfileToSrgb(&image)) {
        interpretation = VIPS_INTERPRETATION_sRGB;
        keepProfile = true; // now libvips' sRGB profile
    }

    // This has to precede the cast below, which clips instead of scaling: a 16-bit sample of 300
    // would become 255, as would 65535.
    if (interpretation != VIPS_INTERPRETATION_sRGB) {
        if (!Take(vips_colourspace(image.get(), &t, VIPS_INTERPRETATION_sRGB, nullptr), t, &image))
            return false;
    }
    if (image->BandFmt != VIPS_FORMAT_UCHAR) {
        if (!Take(vips_cast(image.get(), &t, VIPS_FORMAT_UCHAR, nullptr), t, &image))
            return false;
    }
    // Blending comes after the conversion to bytes, when colour, alpha and background share the
    // range 0 to 255, and before surplus bands are dropped, which would lose the transparency.
    if (vips_image_hasalpha(image.get())) {
        auto colour = ColourArray(background);
        if (!Take(vips_flatten(image.get(), &t, "background", colour.get(), "max_alpha", 255.0,
                               nullptr),
                  t, &image))
            return false;
        // Composition works in floating point; come back to bytes.
        if (image->BandFmt != VIPS_FORMAT_UCHAR &&
            !Take(vips_cast(image.get(), &t, VIPS_FORMAT_UCHAR, nullptr), t, &image))
            return false;
    }
    if (image->Bands > 3) {
        if (!Take(vips_extract_band(image.get(), &t, 0, "n", 3, nullptr), t, &image))
            return false;
    } else if (image->Bands < 3) {
        if (image->Bands == 2 &&
            !Take(vips_extract_band(image.get(), &t, 0, "n", 1, nullptr), t, &image))
            return false;
        // Grey is repeated in each band, so 90 becomes (90, 90, 90). A second band was dropped
        // just above.
        VipsImage* grey[3] = {image.get(), image.get(), image.get()};
        if (!Take(vips_bandjoin(grey, &t, 3, nullptr), t, &image))
            return false;
    }
    if (image->Bands != 3)
        return false;

    // A private copy whose metadata we may change.
    if (!Take(vips_copy(image.get(), &t, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), t,
              &image))
        return false;
    // A CMYK or grey profile no longer describes these RGB bands and would give wrong colours if
    // it travelled on with them.
    if (!keepProfile)
        vips_image_remove(image.get(), VIPS_META_ICC_NAME);
    *out = std::move(image);
    return true;
}

bool ScaleExact(VipsImage* in, int width, int height, Interpolation quality, VipsImagePtr* out) {
    if (width < 1 || height < 1)
        return false;
    VipsImagePtr image = ShareImage(in);
    VipsImage* t = nullptr;
    if (image->Xsize != width || image->Ysize != height) {
        // Each axis has its own factor, so the aspect ratio may change: 4000 x 3000 to 1000 x 1000
        // gives 0.25 and about 0.333.
        double hscale = static_cast<double>(width) / image->Xsize;
        double vscale = static_cast<double>(height) / image->Ysize;
        VipsKernel kernel =
            quality == Interpolation::HighQuality ? VIPS_KERNEL_CUBIC : VIPS_KERNEL_LINEAR;
        if (!Take(vips_resize(image.get(), &t, hscale, "vscale", vscale, "kernel", kernel, nullptr),
                  t, &image))
            return false;
    }
    // Rounding inside the resize may leave the result a pixel off.
    if (image->Xsize != width || image->Ysize != height) {
        // Anchored at the top left, this cuts off a surplus column or row and repeats the last one
        // where one is missing, so 999 columns become 1000 without a background edge.
        if (!Take(vips_embed(image.get(), &t, 0, 0, width, height, "extend", VIPS_EXTEND_COPY,
                             nullptr),
                  t, &image))
            return false;
    }
    *out = std::move(image);
    return true;
}

// The point (x, y) is where the picture's top left corner lands on the canvas. Parts beyond the
// canvas are cut off, and uncovered canvas takes the background.
bool PlaceOn(VipsImage* in, int x, int y, int width, int height, Rgb background,
             VipsImagePtr* out) {
    if (x == 0 && y == 0 && in->Xsize == width && in->Ysize == height) {
        *out = ShareImage(in);
        return true;
    }
    auto colour = ColourArray(background);
    VipsImage* t = nullptr;
    return Take(vips_embed(in, &t, x, y, width, height, "extend", VIPS_EXTEND_BACKGROUND,
                           "background", colour.get(), nullptr),
                t, out);
}

bool BackgroundImage(int width, int height, Rgb background, VipsImagePtr* out) {
    VipsImage* black = nullptr;
    if (vips_black(&black, width, height, "bands", 3, nullptr))
        return false;
    VipsImagePtr owner(black);
    double add[3] = {background.red, background.green, background.blue};
    double times[3] = {1, 1, 1};
    VipsImage* t = nullptr;
    // Every sample starts at 0, so 0 * 1 + background yields the colour itself, kept as bytes by
    // the uchar option.
    if (!Take(vips_linear(owner.get(), &t, times, add, 3, "uchar", TRUE, nullptr), t, &owner))
        return false;
    if (!Take(vips_copy(owner.get(), &t, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), t,
              &owner))
        return false;
    *out = std::move(owner);
    return true;
}

// The pipeline stores the address of the callback, not a copy, so the callback must outlive every
// use of the returned image. It must not be empty either; GuardWithAbort filters that case out.
bool AbortCheckpoint(VipsImage* in, const AbortCheck& abort, VipsImagePtr* out) {
    VipsImagePtr checked(vips_image_new());
    // Thin strips keep the requested regions small, so the callback is asked often during a
    // top-to-bottom pass.
    if (vips_image_pipelinev(checked.get(), VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) ||
        vips_image_generate(checked.get(), vips_start_one, CheckpointGenerate, vips_stop_one, in,
                            const_cast<AbortCheck*>(&abort)))
        return false;
    // The checkpoint keeps its input alive for as long as it lives itself.
    g_object_ref(in);
    // This hands the reference taken above to the checkpoint, which drops it when it closes.
    // Without that extra reference the caller's own would be used up.
    vips_object_local(checked.get(), in);
    *out = std::move(checked);
    return true;
}

// An empty callback, or a failure, leaves the image as it was.
bool GuardWithAbort(VipsImagePtr* image, const AbortCheck& abort) {
    if (!abort)
        return true;
    VipsImagePtr checked;
    if (!AbortCheckpoint(image->get(), abort, &checked))
        return false;
    *image = std::move(checked);
    return true;
}

RenderStatus PullStrips(VipsImage* in, const AbortCheck& abort, const StripSink& take) {
    if (abort && abort())
        return RenderStatus::Aborted;
    VipsRegionPtr region(vips_region_new(in));
    if (!region)
        return ClassifyVipsFailure();

    // The pipeline is computed here, strip after strip from the top, never
    // by libvips' thread pool: with many workers, libvips 8.14 may lose a
    // decoder's failure (a cut or broken file) and hand out the rows it
    // could not compute as black pixels, reported as a success. One thread
    // pulling the decoder in order always sees the failure.
    for (int top = 0; top < in->Ysize; top += kStripLines) {
        VipsRect strip{0, top, in->Xsize, std::min(kStripLines, in->Ysize - top)};
        const bool failed = vips_region_prepare(region.get(), &strip) != 0;
        // A checkpoint in the pipeline fails the strip once the abort came.
        if (abort && abort()) {
            vips_error_clear();
            return RenderStatus::Aborted;
        }
        if (failed)
            return ClassifyVipsFailure();
        if (!take(region.get(), strip))
            return RenderStatus::Failed;
    }
    return RenderStatus::Ok;
}

RenderStatus RenderToMemory(VipsImage* in, const AbortCheck& abort, VipsImagePtr* out) {
    if (abort && abort())
        return RenderStatus::Aborted;
    VipsImagePtr memory(vips_image_new_memory());
    if (!memory || vips_image_pipelinev(memory.get(), VIPS_DEMAND_STYLE_ANY, in, nullptr) ||
        vips_image_write_prepare(memory.get()))
        return ClassifyVipsFailure();
    const auto lineBytes = static_cast<std::size_t>(VIPS_IMAGE_SIZEOF_LINE(in));
    RenderStatus status = PullStrips(in, abort, [&](VipsRegion* region, const VipsRect& strip) {
        for (int y = strip.top; y < strip.top + strip.height; ++y)
            std::memcpy(VIPS_IMAGE_ADDR(memory.get(), 0, y), VIPS_REGION_ADDR(region, 0, y),
                        lineBytes);
        return true;
    });
    if (status == RenderStatus::Ok)
        *out = std::move(memory);
    return status;
}

// Call this straight after the failure, and once: it empties the buffer, so a second call would
// answer Failed even when memory had run out.
RenderStatus ClassifyVipsFailure() {
    const char* text = vips_error_buffer();
    bool outOfMemory = text && std::strstr(text, "out of memory");
    vips_error_clear();
    return outOfMemory ? RenderStatus::OutOfMemory : RenderStatus::Failed;
}

} // namespace lumetra::image
