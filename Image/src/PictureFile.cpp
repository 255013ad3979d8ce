#include "PictureFile.h"

#include "BmpDecoder.h"
#include "BmpHeader.h"
#include "BmpRunLength.h"
#include "FileDescriptor.h"
#include "JpegFrame.h"
#include "PixelOps.h"
#include "lumetra/WholeTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lumetra::image {

namespace {

// A BMP is read into memory whole; this bounds what a BMP may cost.
constexpr off_t kMaxBmpFileBytes = off_t{1} << 30;

// Data cut short or broken fails the decode. Warnings do not: libjpeg warns
// about harmless oddities (stray bytes before a marker) that many cameras
// write, and libpng and libtiff about unknown chunks and tags.
constexpr VipsFailOn kFailOn = VIPS_FAIL_ON_ERROR;

struct OpenedFile {
    OpenStatus status = OpenStatus::NotAnImage;
    std::optional<PictureFormat> format;
    off_t size = 0;
};

bool ReadFully(int fd, void* buffer, std::size_t size) {
    auto* p = static_cast<unsigned char*>(buffer);
    return TransferWhole(
        size, [&](std::size_t done, std::size_t left) { return ::read(fd, p + done, left); });
}

// Opens without blocking (a FIFO must not hang the caller), accepts regular
// files only, and recognises the format from the first bytes.
OpenedFile Recognise(const std::string& path, std::vector<unsigned char>* header) {
    OpenedFile result;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        result.status =
            (errno == EACCES || errno == EPERM) ? OpenStatus::AccessDenied : OpenStatus::NotAnImage;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return result;
    result.size = st.st_size;
    header->resize(static_cast<std::size_t>(
        std::min<off_t>(st.st_size, static_cast<off_t>(kPictureSniffBytes))));
    if (!ReadFully(fd.get(), header->data(), header->size()))
        return result;
    result.format = SniffPictureKind(header->data(), header->size());
    if (result.format)
        result.status = OpenStatus::Ok;
    return result;
}

// What a failed libvips load amounts to; clears libvips' error buffer.
OpenStatus FailedOpen() {
    return ClassifyVipsFailure() == RenderStatus::OutOfMemory ? OpenStatus::OutOfMemory
                                                              : OpenStatus::NotAnImage;
}

double DpiOf(double pixelsPerMillimetre) {
    // libvips reports 1 pixel per millimetre (or nothing) when a file states
    // no resolution.
    if (!(pixelsPerMillimetre > 0) || std::fabs(pixelsPerMillimetre - 1.0) < 1e-9)
        return kDefaultDpi;
    return pixelsPerMillimetre * 25.4;
}

// What the header promises, checked before any pixel is decoded.
OpenStatus CheckBmp(const unsigned char* bytes, std::size_t size, off_t fileSize,
                    BmpHeader* header) {
    if (!ReadBmpHeader(bytes, size, header))
        return OpenStatus::NotAnImage;
    if (fileSize > kMaxBmpFileBytes || header->width * header->height > kMaxBmpPixels)
        return OpenStatus::TooLarge;
    return OpenStatus::Ok;
}

OpenStatus ProbeBmp(const std::vector<unsigned char>& bytes, off_t fileSize, PictureInfo* info) {
    BmpHeader header;
    OpenStatus status = CheckBmp(bytes.data(), bytes.size(), fileSize, &header);
    if (status != OpenStatus::Ok)
        return status;
    info->format = PictureFormat::Bmp;
    info->width = static_cast<int>(header.width);
    info->height = static_cast<int>(header.height);
    info->xDpi = DpiOf(header.xPixelsPerMetre / 1000.0);
    info->yDpi = DpiOf(header.yPixelsPerMetre / 1000.0);
    info->orientation = 1;
    return OpenStatus::Ok;
}

OpenStatus OpenBmp(const std::string& path, VipsImagePtr* out) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return errno == EACCES ? OpenStatus::AccessDenied : OpenStatus::NotAnImage;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return OpenStatus::NotAnImage;
    if (st.st_size > kMaxBmpFileBytes)
        return OpenStatus::TooLarge;
    try {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
        if (!ReadFully(fd.get(), bytes.data(), bytes.size()))
            return OpenStatus::NotAnImage;
        // The file may have changed since it was probed.
        BmpHeader header;
        if (OpenStatus status = CheckBmp(bytes.data(), bytes.size(), st.st_size, &header);
            status != OpenStatus::Ok)
            return status;
        if (IsRunLength(header)) {
            if (!UnpackRunLength(bytes, header, &bytes) ||
                !ReadBmpHeader(bytes.data(), bytes.size(), &header))
                return OpenStatus::NotAnImage;
        }
        return DecodeBmp(bytes, header, out) ? OpenStatus::Ok : OpenStatus::NotAnImage;
    } catch (const std::bad_alloc&) {
        return OpenStatus::OutOfMemory;
    }
}

// libvips reads a TIFF's header without asking whether its compression can
// be decoded; ask libtiff, so that such a file is refused when it is opened
// rather than failing at every drawing.
bool TiffCodecAvailable(const std::string& path) {
    struct TiffClose {
        void operator()(TIFF* tiff) const { TIFFClose(tiff); }
    };
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "rm"));
    if (!tiff)
        return false;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    return TIFFIsCODECConfigured(compression) != 0;
}

bool HasFlag(VipsImage* image, const char* name) {
    int value = 0;
    return vips_image_get_typeof(image, name) != 0 &&
           vips_image_get_int(image, name, &value) == 0 && value != 0;
}

// Progressive JPEGs keep every DCT coefficient (at any shrink), interlaced
// PNGs every pixel until the last pass is read, and the HEIF, WebP and JPEG
// XL decoders the whole picture.
std::int64_t BufferedBytes(const std::string& path, VipsImage* image, PictureFormat format) {
    const std::int64_t pixels = std::int64_t{image->Xsize} * image->Ysize;
    if (format == PictureFormat::Jpeg && HasFlag(image, "jpeg-multiscan")) {
        JpegFrame frame;
        if (ReadJpegFrame(path, &frame))
            return CoefficientBytes(frame);
        return pixels * image->Bands * 2; // every component at full size
    }
    const auto pel = static_cast<std::int64_t>(VIPS_IMAGE_SIZEOF_PEL(image));
    if (format == PictureFormat::Png && HasFlag(image, "interlaced"))
        return pixels * pel;
    // These decoders hand out nothing before the whole picture is decoded;
    // libheif holds its own planes beside the interleaved picture.
    if (format == PictureFormat::Heif || format == PictureFormat::Avif)
        return pixels * pel * 3 / 2;
    if (format == PictureFormat::WebP || format == PictureFormat::Jxl)
        return pixels * pel;
    return 0;
}

// HEIF's own transform boxes and JPEG XL's orientation field are applied by
// their decoders; an EXIF orientation these files also carry must not turn
// the picture a second time.
bool DecoderTurnsUpright(PictureFormat format) {
    return format == PictureFormat::Heif || format == PictureFormat::Avif ||
           format == PictureFormat::Jxl;
}

} // namespace

PictureInfo TurnedPicture(const PictureInfo& info, int quarterTurns) {
    PictureInfo turned = info;
    turned.orientation = TurnedOrientation(info.orientation, quarterTurns);
    if (quarterTurns % 2 != 0) {
        std::swap(turned.width, turned.height);
        std::swap(turned.xDpi, turned.yDpi);
    }
    return turned;
}

RenderStatus RenderStatusOf(OpenStatus status) {
    switch (status) {
    case OpenStatus::Ok:
        return RenderStatus::Ok;
    case OpenStatus::OutOfMemory:
        return RenderStatus::OutOfMemory;
    default:
        return RenderStatus::Failed;
    }
}

const char* MimeTypeName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg:
        return "image/jpeg";
    case PictureFormat::Png:
        return "image/png";
    case PictureFormat::Tiff:
        return "image/tiff";
    case PictureFormat::Bmp:
        return "image/bmp";
    case PictureFormat::Heif:
        return "image/heif";
    case PictureFormat::Avif:
        return "image/avif";
    case PictureFormat::WebP:
        return "image/webp";
    case PictureFormat::Jxl:
        return "image/jxl";
    }
    return "";
}

OpenStatus OpenPicture(const std::string& path, PictureFormat format, int shrink,
                       VipsImagePtr* out) {
    VipsImage* loaded = nullptr;
    int failed = 0;
    switch (format) {
    case PictureFormat::Jpeg:
        failed = vips_jpegload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "shrink",
                               shrink, "fail_on", kFailOn, nullptr);
        break;
    case PictureFormat::Png:
        failed = vips_pngload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                              kFailOn, nullptr);
        break;
    case PictureFormat::Tiff:
        failed = vips_tiffload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                               kFailOn, nullptr);
        break;
    case PictureFormat::Bmp:
        return OpenBmp(path, out);
    case PictureFormat::Heif:
    case PictureFormat::Avif:
        // libheif turns the picture upright itself (the file's irot and imir
        // boxes) and libvips then drops the EXIF orientation.
        failed = vips_heifload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                               kFailOn, nullptr);
        break;
    case PictureFormat::WebP:
        failed = vips_webpload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "scale",
                               1.0 / std::max(shrink, 1), "fail_on", kFailOn, nullptr);
        break;
    case PictureFormat::Jxl:
        failed = vips_jxlload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                              kFailOn, nullptr);
        break;
    }
    if (failed) {
        return FailedOpen();
    }
    out->reset(loaded);
    return OpenStatus::Ok;
}

OpenStatus ProbePicture(const std::string& path, PictureInfo* info) {
    std::vector<unsigned char> header;
    OpenedFile file = Recognise(path, &header);
    if (file.status != OpenStatus::Ok)
        return file.status;
    if (*file.format == PictureFormat::Bmp)
        return ProbeBmp(header, file.size, info);

    if (*file.format == PictureFormat::Tiff && !TiffCodecAvailable(path))
        return OpenStatus::NotAnImage;
    VipsImagePtr image;
    OpenStatus status = OpenPicture(path, *file.format, 1, &image);
    if (status != OpenStatus::Ok)
        return status;
    if (std::int64_t{image->Xsize} * image->Ysize > kMaxPicturePixels ||
        BufferedBytes(path, image.get(), *file.format) > kMaxBufferedPictureBytes)
        return OpenStatus::TooLarge;

    // Building the conversion checks that the colour space is one we can
    // turn into RGB; nothing is computed yet.
    VipsImagePtr rgb;
    if (!ToRgb8(image.get(), Rgb{}, &rgb)) {
        vips_error_clear();
        return OpenStatus::NotAnImage;
    }
    const int orientation = DecoderTurnsUpright(*file.format)
                                ? 1
                                : NormalOrientation(vips_image_get_orientation(image.get()));
    const bool swap = SwapsAxes(orientation);
    info->format = *file.format;
    info->width = swap ? image->Ysize : image->Xsize;
    info->height = swap ? image->Xsize : image->Ysize;
    info->xDpi = DpiOf(swap ? image->Yres : image->Xres);
    info->yDpi = DpiOf(swap ? image->Xres : image->Yres);
    info->orientation = orientation;
    return OpenStatus::Ok;
}

int ShrinkOnLoad(PictureFormat format, double sourceWidth, double sourceHeight, double targetWidth,
                 double targetHeight) {
    if (format != PictureFormat::Jpeg && format != PictureFormat::WebP)
        return 1;
    for (int shrink : {8, 4, 2}) {
        if (sourceWidth / shrink >= targetWidth && sourceHeight / shrink >= targetHeight)
            return shrink;
    }
    return 1;
}

} // namespace lumetra::image
