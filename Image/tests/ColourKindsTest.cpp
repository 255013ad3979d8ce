// Pictures that are not plain 8-bit RGB: CMYK (with and without a colour
// profile), 16-bit channels, grey with alpha. Thumbnails and print files show
// the colours the picture means, in sRGB.
#include "TestSupport.h"

#include <vips/vips.h>

using namespace testsupport;
using fixtures::Colour;

namespace {

// Inside what a press can print, so that CMYK can hold it.
constexpr Colour kBrick{180, 90, 70};
constexpr int kSide = 32;
// The way through a press profile and back moves a colour a little.
constexpr int kTolerance = 8;

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;

// The result is taken by reference: it is read only after the call has
// filled it in.
ImagePtr Take(int failed, VipsImage* const& image) {
    EXPECT_EQ(failed, 0) << vips_error_buffer();
    vips_error_clear();
    return ImagePtr(failed ? nullptr : image);
}

// A kSide x kSide area of constant band values.
ImagePtr Constant(std::vector<double> values, VipsBandFormat format,
                  VipsInterpretation interpretation) {
    VipsImage* t = nullptr;
    ImagePtr black = Take(vips_black(&t, kSide, kSide, "bands", int(values.size()), nullptr), t);
    std::vector<double> times(values.size(), 1.0);
    ImagePtr filled = Take(
        vips_linear(black.get(), &t, times.data(), values.data(), int(values.size()), nullptr), t);
    ImagePtr cast = Take(vips_cast(filled.get(), &t, format, nullptr), t);
    return Take(vips_copy(cast.get(), &t, "interpretation", interpretation, nullptr), t);
}

// Colours pressed through libvips' own CMYK profile, as a prepress tool
// would; without the profile a reader must assume a typical press.
ImagePtr Cmyk(int bits) {
    ImagePtr rgb = Constant({double(kBrick.red), double(kBrick.green), double(kBrick.blue)},
                            VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB);
    VipsImage* t = nullptr;
    ImagePtr cmyk = Take(vips_icc_transform(rgb.get(), &t, "cmyk", "input_profile", "srgb",
                                            "embedded", FALSE, "depth", bits, nullptr),
                         t);
    EXPECT_EQ(cmyk->Bands, 4);
    return cmyk;
}

void SavePng(const std::string& path, const ImagePtr& image) {
    ASSERT_EQ(vips_pngsave(image.get(), path.c_str(), nullptr), 0) << vips_error_buffer();
}

struct Case {
    const char* name;
    Colour expected; // over a white background
};

class ColourKindsTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
};

} // namespace

TEST_F(ColourKindsTest, EveryKindComesOutInItsOwnColours) {
    const double half16 = 32768;
    ASSERT_EQ(vips_jpegsave(Cmyk(8).get(), dir.File("cmyk-bare.jpg").c_str(), "Q", 95, "strip",
                            TRUE, nullptr),
              0);
    ASSERT_EQ(vips_jpegsave(Cmyk(8).get(), dir.File("cmyk-profiled.jpg").c_str(), "Q", 95, nullptr),
              0);
    ASSERT_EQ(
        vips_tiffsave(Cmyk(8).get(), dir.File("cmyk-bare.tif").c_str(), "strip", TRUE, nullptr), 0);
    ASSERT_EQ(
        vips_tiffsave(Cmyk(16).get(), dir.File("cmyk16-bare.tif").c_str(), "strip", TRUE, nullptr),
        0);
    SavePng(dir.File("rgb16.png"), Constant({180 * 257.0, 90 * 257.0, 70 * 257.0},
                                            VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16));
    SavePng(dir.File("grey16.png"),
            Constant({100 * 257.0}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_GREY16));
    SavePng(dir.File("grey-alpha.png"),
            Constant({100, 128}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W));
    SavePng(dir.File("grey16-alpha.png"),
            Constant({100 * 257.0, half16}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_GREY16));
    SavePng(dir.File("rgb16-alpha.png"), Constant({180 * 257.0, 90 * 257.0, 70 * 257.0, half16},
                                                  VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16));

    const Case cases[] = {
        {"cmyk-bare.jpg", kBrick},
        {"cmyk-profiled.jpg", kBrick},
        {"cmyk-bare.tif", kBrick},
        {"cmyk16-bare.tif", kBrick},
        {"rgb16.png", kBrick},
        {"grey16.png", {100, 100, 100}},
        {"grey-alpha.png", {178, 178, 178}},
        {"grey16-alpha.png", {178, 178, 178}},
        {"rgb16-alpha.png", {218, 173, 163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = LoadedImage(dir.File(c.name));
        HBITMAP raw = nullptr;
        LONG width = 0, height = 0;
        ASSERT_EQ(image->GetThumbnailImage(kSide, kSide, 0xFFFFFF, 1, &raw, &width, &height), S_OK);
        auto thumbnail = ComPtr<ILumetraBitmap>::Adopt(raw);
        const Colour shown = PixelOf(thumbnail.Get(), kSide / 2, kSide / 2);
        EXPECT_TRUE(Near(shown, c.expected, kTolerance)) << "thumbnail " << Describe(shown);

        RECT canvas{0, 0, kSide, kSide};
        ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 0), S_OK);
        const std::string printed = dir.File(std::string("print-") + c.name + ".jpg");
        ASSERT_EQ(image->SaveAsJpeg(printed, 95), S_OK);
        VipsImage* t = nullptr;
        ImagePtr written = Take(vips_jpegload(printed.c_str(), &t, nullptr), t);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->Bands, 3);
        double* values = nullptr;
        int n = 0;
        ASSERT_EQ(vips_getpoint(written.get(), &values, &n, kSide / 2, kSide / 2, nullptr), 0);
        const Colour print{int(values[0] + 0.5), int(values[1] + 0.5), int(values[2] + 0.5)};
        g_free(values);
        EXPECT_TRUE(Near(print, c.expected, kTolerance)) << "print file " << Describe(print);
    }
}
