// Recognising and opening the picture files the object reads: JPEG, PNG,
// TIFF, BMP, HEIF and AVIF, WebP and JPEG XL. A file is recognised by its
// first bytes, never by its name, and only these decoders are ever reached.
#pragma once

#include "Orientation.h"
#include "VipsImageHandle.h"
#include "lumetra/image/PictureKinds.h"

#include <cstdint>
#include <string>

namespace lumetra::image {

using PictureFormat = PictureKind;

// The largest picture accepted, in pixels. Beyond it a crafted header could
// make the decoders ask for gigabytes; real photographs stay well below.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;

// The most memory a decoder may need to hold a whole picture at once
// (progressive JPEG, interlaced PNG) before it can hand out any pixels.
inline constexpr std::int64_t kMaxBufferedPictureBytes = std::int64_t{320} << 20;

// A BMP is held twice while it is decoded: its file's bytes (up to 4 a pixel,
// or a run-length file unpacked to 1) and the decoded picture (up to 4).
inline constexpr std::int64_t kBmpDecodeBytesPerPixel = 8;
inline constexpr std::int64_t kMaxBmpPixels = kMaxBufferedPictureBytes / kBmpDecodeBytesPerPixel;

// Resolution reported for a picture whose file does not state one (the
// EXIF/TIFF default).
inline constexpr double kDefaultDpi = 72.0;

// A picture as it is shown: size and resolution are those of the upright
// picture, whatever way its pixels are stored.
struct PictureInfo {
    PictureFormat format = PictureFormat::Jpeg;
    int width = 0;
    int height = 0;
    double xDpi = kDefaultDpi;
    double yDpi = kDefaultDpi;
    int orientation = 1; // EXIF: how the stored pixels turn upright

    int storedWidth() const { return SwapsAxes(orientation) ? height : width; }
    int storedHeight() const { return SwapsAxes(orientation) ? width : height; }
};

// The picture shown turned by `quarterTurns` clockwise: its size and
// resolution swap with an odd count, and its orientation takes the turn.
PictureInfo TurnedPicture(const PictureInfo& info, int quarterTurns);

enum class OpenStatus { Ok, AccessDenied, NotAnImage, TooLarge, OutOfMemory };

// What a failure to open a picture means to a drawing.
RenderStatus RenderStatusOf(OpenStatus status);

// The MIME type name of a format ("image/jpeg").
const char* MimeTypeName(PictureFormat format);

// Reads the size, resolution and orientation of a picture and checks that it
// can be decoded into RGB within the memory bounds, without decoding pixels.
OpenStatus ProbePicture(const std::string& path, PictureInfo* info);

// Opens a picture's stored pixels for one top-to-bottom pass. JPEG pictures
// are decoded at 1/shrink of their size (shrink 1, 2, 4 or 8), WebP pictures
// at about that; other formats ignore it. HEIF and JPEG XL pictures come
// upright already (their decoders apply the file's own turn), so their
// orientation is always 1. Truncated or damaged data makes the pass fail, never fills the
// rest with grey.
OpenStatus OpenPicture(const std::string& path, PictureFormat format, int shrink,
                       VipsImagePtr* out);

// The largest shrink (JPEG, WebP) whose decoded picture still holds at least
// targetWidth x targetHeight pixels of a sourceWidth x sourceHeight area;
// 1 for other formats.
int ShrinkOnLoad(PictureFormat format, double sourceWidth, double sourceHeight, double targetWidth,
                 double targetHeight);

} // namespace lumetra::image
