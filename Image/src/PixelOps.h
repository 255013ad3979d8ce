// The pixel steps the renderers chain: colour normalisation, exact scaling,
// placement on a background, and evaluation into memory with an abort check.
// Each step builds on libvips' lazy pipelines; pixels are computed only by
// PullStrips.
#pragma once

#include "VipsImageHandle.h"
#include "lumetra/image/LumetraImage.h"

#include <functional>

namespace lumetra::image {

enum class RenderStatus { Ok, Aborted, OutOfMemory, Failed };

// Answers true when the caller wants the work abandoned. Called while
// pixels are computed, on the thread that asked for them.
using AbortCheck = std::function<bool()>;

enum class Interpolation { Fast, HighQuality };

// An opaque colour from 0x00BBGGRR, as three 8-bit channel values.
struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};
Rgb RgbFromColorRef(COLORREF color);

// Three-band 8-bit sRGB: other colour spaces and depths are converted, an
// alpha channel is composed over `background`, extra bands are dropped. The
// embedded colour profile is kept only when it still describes the pixels.
bool ToRgb8(VipsImage* in, Rgb background, VipsImagePtr* out);

// Scales to exactly width x height (both at least 1).
bool ScaleExact(VipsImage* in, int width, int height, Interpolation quality, VipsImagePtr* out);

// Places `in` at (x, y) on a width x height area of `background`; parts of
// `in` outside the area are cut off.
bool PlaceOn(VipsImage* in, int x, int y, int width, int height, Rgb background, VipsImagePtr* out);

// A width x height area of `background`, three-band 8-bit.
bool BackgroundImage(int width, int height, Rgb background, VipsImagePtr* out);

// Passes `in` through unchanged, but fails every piece asked of it once
// `abort` answers true; placed right after a decoder, it stops the decode
// within a few lines. `abort` must outlive the result.
bool AbortCheckpoint(VipsImage* in, const AbortCheck& abort, VipsImagePtr* out);
// Puts a checkpoint behind `image` when there is an abort check; false when
// libvips refused it.
bool GuardWithAbort(VipsImagePtr* image, const AbortCheck& abort);

// Lines computed at a time by PullStrips, each strip starting at a multiple
// of it: enough to keep the per-call overhead small, few enough that every
// step of the pipeline holds only a thin band.
inline constexpr int kStripLines = 64;

// Receives the pixels of one strip of lines: `region` holds `strip`. False
// stops the work.
using StripSink = std::function<bool(VipsRegion* region, const VipsRect& strip)>;

// Computes the pixels of `in` strip by strip from the top, on the calling
// thread alone, so that a decoder's failure is never lost, and hands each
// strip to `take` before the next is computed: only a strip of the result is
// held at a time. `abort` may be empty; it is asked before every strip.
// Failed when `take` answered false.
RenderStatus PullStrips(VipsImage* in, const AbortCheck& abort, const StripSink& take);

// Computes the pixels of `in` into an image in memory, as PullStrips does.
RenderStatus RenderToMemory(VipsImage* in, const AbortCheck& abort, VipsImagePtr* out);

// What a failed libvips call amounts to; clears libvips' error buffer.
RenderStatus ClassifyVipsFailure();

} // namespace lumetra::image
