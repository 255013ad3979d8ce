#include "CliLabFixture.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

void WriteTaggedJpeg(const fs::path& path, int width, int height) {
    VipsImage* image = nullptr;
    ASSERT_EQ(vips_gaussnoise(&image, width, height, "mean", 128.0, "sigma", 40.0, nullptr), 0);
    VipsImage* colour = nullptr;
    VipsImage* bands[3] = {image, image, image};
    ASSERT_EQ(vips_bandjoin(bands, &colour, 3, nullptr), 0);
    VipsImage* bytes = nullptr;
    ASSERT_EQ(vips_cast_uchar(colour, &bytes, nullptr), 0);
    ASSERT_EQ(vips_jpegsave(bytes, path.c_str(), "Q", 92, nullptr), 0);
    g_object_unref(bytes);
    g_object_unref(colour);
    g_object_unref(image);
    auto tagged = Exiv2::ImageFactory::open(path.string());
    tagged->readMetadata();
    Exiv2::ExifData& exif = tagged->exifData();
    exif["Exif.Image.Make"] = "Lumetra Optics";
    exif["Exif.Image.Model"] = "LX-100";
    exif["Exif.Photo.DateTimeOriginal"] = "2026:07:14 10:30:00";
    tagged->writeMetadata();
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n')
        t.pop_back();
    return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}
