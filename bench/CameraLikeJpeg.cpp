#include "CameraLikeJpeg.h"

#include "VipsImageHandle.h"

#include <cstdio>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

namespace lumetra::bench {

using image::VipsImagePtr;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "camera-like JPEG: %s: %s\n", what, vips_error_buffer());
    std::exit(2);
}

} // namespace

// Smooth gradients with sensor-like noise: compresses like a photograph
// (some megabytes at quality 92), unlike pure noise or flat colour.
void WriteCameraLikeJpeg(const std::string& path, int width, int height, bool progressive) {
    // The result is read only after the call has filled it in.
    auto take = [](int failed, VipsImage* const& image, const char* what) {
        if (failed)
            Fail(what);
        return VipsImagePtr(image);
    };
    VipsImage* t = nullptr;
    VipsImagePtr xy = take(vips_xyz(&t, width, height, nullptr), t, "xyz");
    // Red runs left to right, blue top to bottom, green diagonally.
    double coefficients[6] = {255.0 / width, 0, 127.5 / width, 127.5 / height, 0, 255.0 / height};
    VipsImagePtr matrix(vips_image_new_matrix_from_array(2, 3, coefficients, 6));
    VipsImagePtr gradient = take(vips_recomb(xy.get(), &t, matrix.get(), nullptr), t, "recomb");
    VipsImagePtr noise[3];
    for (auto& band : noise)
        band = take(vips_gaussnoise(&t, width, height, "sigma", 6.0, "mean", 0.0, nullptr), t,
                    "gaussnoise");
    VipsImage* bands[3] = {noise[0].get(), noise[1].get(), noise[2].get()};
    VipsImagePtr grain = take(vips_bandjoin(bands, &t, 3, nullptr), t, "bandjoin");
    VipsImagePtr sum = take(vips_add(gradient.get(), grain.get(), &t, nullptr), t, "add");
    VipsImagePtr bytes = take(vips_cast(sum.get(), &t, VIPS_FORMAT_UCHAR, nullptr), t, "cast");
    VipsImagePtr tagged =
        take(vips_copy(bytes.get(), &t, "interpretation", VIPS_INTERPRETATION_sRGB, "xres",
                       300 / 25.4, "yres", 300 / 25.4, nullptr),
             t, "copy");
    // Progressive camera files keep their colour at half size, as cameras do.
    if (vips_jpegsave(
            tagged.get(), path.c_str(), "Q", 92, "interlace", progressive, "subsample_mode",
            progressive ? VIPS_FOREIGN_SUBSAMPLE_ON : VIPS_FOREIGN_SUBSAMPLE_AUTO, nullptr))
        Fail("jpegsave");

    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    image->exifData()["Exif.Image.Make"] = "Lumetra";
    image->exifData()["Exif.Image.Model"] = "Bench Camera 24";
    image->exifData()["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:00:00";
    image->writeMetadata();
}

} // namespace lumetra::bench
