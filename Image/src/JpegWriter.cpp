#include "JpegWriter.h"

#include "FileDescriptor.h"
#include "JpegFileSink.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace lumetra::image {

namespace {

SaveStatus StatusOf(RenderStatus status) {
    switch (status) {
    case RenderStatus::Ok:
        return SaveStatus::Ok;
    case RenderStatus::Aborted:
        return SaveStatus::Aborted;
    case RenderStatus::OutOfMemory:
        return SaveStatus::OutOfMemory;
    case RenderStatus::Failed:
        break;
    }
    return SaveStatus::PixelsFailed;
}

// The colour profile the pixels carry, if any; as libvips' own encoder
// does, one that cannot be read or is not for RGB is left out.
std::pair<const void*, std::size_t> ProfileOf(VipsImage* image) {
    const void* data = nullptr;
    std::size_t length = 0;
    if (vips_image_get_typeof(image, VIPS_META_ICC_NAME) == 0 ||
        vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &length) != 0 ||
        !vips_icc_is_compatible_profile(image, data, length)) {
        vips_error_clear();
        return {nullptr, 0};
    }
    return {data, length};
}

SaveStatus Encode(VipsImage* image, int quality, unsigned xDpi, unsigned yDpi,
                  const KeptMetadata& items, const AbortCheck& abort, int fd, int* writeError) {
    JpegFileSink sink(fd, items, xDpi, yDpi);
    // Whichever way the encode ends, the caller hears why a write failed.
    struct KeepWriteError {
        const JpegFileSink& sink;
        int* error;
        ~KeepWriteError() { *error = sink.WriteError(); }
    } keep{sink, writeError};
    JpegCompressor compressor;
    const auto [profile, profileLength] = ProfileOf(image);
    if (!compressor.Start(sink.Destination(), image->Xsize, image->Ysize, quality, profile,
                          profileLength))
        return SaveStatus::FileFailed;

    bool encoded = true;
    std::vector<JSAMPROW> rows;
    const RenderStatus pulled =
        PullStrips(image, abort, [&](VipsRegion* region, const VipsRect& strip) {
            rows.resize(static_cast<std::size_t>(strip.height));
            for (int i = 0; i < strip.height; ++i)
                rows[static_cast<std::size_t>(i)] = VIPS_REGION_ADDR(region, 0, strip.top + i);
            // Nothing more is decoded for a file that can no longer be written.
            encoded = compressor.WriteRows(rows.data(), strip.height) && !sink.Failed();
            return encoded;
        });
    if (!encoded)
        return SaveStatus::FileFailed;
    if (pulled != RenderStatus::Ok)
        return StatusOf(pulled);
    if (!compressor.Finish() || !sink.Complete())
        return SaveStatus::FileFailed;
    return SaveStatus::Ok;
}

} // namespace

SaveStatus WriteJpegFile(VipsImage* image, int quality, unsigned xDpi, unsigned yDpi,
                         const KeptMetadata& items, const AbortCheck& abort,
                         const std::string& path) {
    if (image->Bands != 3 || image->BandFmt != VIPS_FORMAT_UCHAR)
        return SaveStatus::PixelsFailed;
    if (abort && abort())
        return SaveStatus::Aborted;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return SaveStatus::FileFailed;
    SaveStatus status = SaveStatus::OutOfMemory;
    int writeError = 0;
    try {
        // libjpeg's scale starts at 1; quality 0 asks for the smallest file.
        status =
            Encode(image, std::max(quality, 1), xDpi, yDpi, items, abort, fd.get(), &writeError);
    } catch (const std::bad_alloc&) {
    }
    if (status == SaveStatus::Ok && !fd.Close()) {
        status = SaveStatus::FileFailed;
        writeError = errno;
    }
    if (status != SaveStatus::Ok)
        ::unlink(path.c_str());
    // What the caller reads to tell a full disk from other failures.
    if (status == SaveStatus::FileFailed && writeError != 0)
        errno = writeError;
    return status;
}

} // namespace lumetra::image
