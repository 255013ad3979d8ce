#include "JpegWriter.h"

#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lumetra::image {

namespace {

struct GFree {
    void operator()(void* p) const { g_free(p); }
};

} // namespace

bool EncodeJpeg(VipsImage* image, int quality, unsigned xDpi, unsigned yDpi,
                const KeptMetadata& items, const AbortCheck& abort,
                std::vector<std::uint8_t>* jpeg) {
    VipsImagePtr source = ShareImage(image);
    if (!GuardWithAbort(&source, abort)) {
        vips_error_clear();
        return false;
    }
    VipsImage* t = nullptr;
    if (vips_copy(source.get(), &t, "xres", xDpi / 25.4, "yres", yDpi / 25.4, nullptr)) {
        vips_error_clear();
        return false;
    }
    VipsImagePtr tagged(t);
    vips_image_set_string(tagged.get(), VIPS_META_RESOLUTION_UNIT, "in");
    // The source's own blocks are not parsed again on the way out: the EXIF
    // written is built from the kept items alone.
    for (const char* name : {VIPS_META_EXIF_NAME, VIPS_META_XMP_NAME, VIPS_META_IPTC_NAME})
        vips_image_remove(tagged.get(), name);

    void* buffer = nullptr;
    std::size_t length = 0;
    // libjpeg's scale starts at 1; quality 0 asks for the smallest file.
    if (vips_jpegsave_buffer(tagged.get(), &buffer, &length, "Q", std::max(quality, 1), nullptr)) {
        vips_error_clear();
        return false;
    }
    std::unique_ptr<void, GFree> owner(buffer);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    jpeg->assign(bytes, bytes + length);
    return WriteJpegMetadata(jpeg, items, xDpi, yDpi);
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return false;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (left == 0 && fd.Close())
        return true;
    // A cut-off JPEG must not pass for a print file.
    ::unlink(path.c_str());
    return false;
}

} // namespace lumetra::image
