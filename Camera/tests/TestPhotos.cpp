#include "TestPhotos.h"

#include <cstdio>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vips/vips.h>

namespace orbisend::camera::test {

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "test photo: %s: %s\n", what, vips_error_buffer());
    std::exit(2);
}

struct VipsUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using VipsPtr = std::unique_ptr<VipsImage, VipsUnref>;

// A JPEG of one colour, encoded in memory.
std::string Encode(int width, int height, const std::array<std::uint8_t, 3>& colour) {
    if (VIPS_INIT("test-photos"))
        Fail("init");
    VipsImage* out = nullptr;
    if (vips_black(&out, width, height, "bands", 3, nullptr))
        Fail("black");
    VipsPtr black(out);
    double a[3] = {1, 1, 1};
    double b[3] = {double(colour[0]), double(colour[1]), double(colour[2])};
    if (vips_linear(black.get(), &out, a, b, 3, "uchar", TRUE, nullptr))
        Fail("linear");
    VipsPtr filled(out);
    if (vips_copy(filled.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
        Fail("copy");
    VipsPtr tagged(out);
    void* buffer = nullptr;
    std::size_t size = 0;
    if (vips_jpegsave_buffer(tagged.get(), &buffer, &size, "Q", 90, nullptr))
        Fail("jpegsave");
    std::string bytes(static_cast<const char*>(buffer), size);
    g_free(buffer);
    return bytes;
}

// Comment blocks after the start marker: readers skip them.
std::string Padded(const std::string& jpeg, std::size_t padTo) {
    std::string padding;
    constexpr std::size_t kBlock = 65533;
    while (jpeg.size() + padding.size() < padTo) {
        const std::size_t n = std::min(kBlock, padTo - jpeg.size() - padding.size());
        const std::size_t length = n + 2;
        padding += "\xFF\xFE";
        padding += char(length >> 8);
        padding += char(length & 0xFF);
        padding.append(n, char('a' + padding.size() % 26));
    }
    return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

} // namespace

void WriteTestPhoto(const std::filesystem::path& file, const TestPhoto& photo) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Encode(photo.width, photo.height, photo.colour);
    {
        auto image = Exiv2::ImageFactory::open(file.string());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Lumetra";
        exif["Exif.Image.Model"] = "Test Camera";
        if (photo.preview) {
            const std::string thumbnail = Encode(160, 120, photo.colour);
            Exiv2::ExifThumb(exif).setJpegThumbnail(
                reinterpret_cast<const Exiv2::byte*>(thumbnail.data()), long(thumbnail.size()));
        }
        image->writeMetadata();
    }
    if (photo.padTo > 0) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        in.close();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << Padded(bytes, photo.padTo);
    }
    const struct timespec times[2] = {{photo.taken, 0}, {photo.taken, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

} // namespace orbisend::camera::test
