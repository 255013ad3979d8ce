#include "CanvasFitter.h"
#include "JpegWriter.h"
#include "TestSupport.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <vips/vips.h>

using namespace testsupport;
using fixtures::Colour;
using fixtures::Kind;

namespace {

class CanvasTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests never share files through this
    // folder.
    fixtures::TempDir dir;

    // Fits through the plain function so that the canvas pixels can be read.
    lumetra::image::Canvas Fit(const std::string& path, lumetra::image::CanvasRequest request) {
        // Uses EXPECT because ASSERT cannot return from a function with a result. After a failed
        // fit the test goes on, so the canvas may hold no image.
        lumetra::image::PictureInfo info;
        EXPECT_EQ(lumetra::image::ProbePicture(path, &info), lumetra::image::OpenStatus::Ok);
        lumetra::image::Canvas canvas;
        EXPECT_EQ(lumetra::image::FitCanvas(path, info, request, {}, &canvas),
                  lumetra::image::CanvasStatus::Ok);
        return canvas;
    }

    // Reads straight from the image's memory, so the canvas must already be computed, have at
    // least three 8-bit bands and contain (x, y).
    static Colour At(const lumetra::image::Canvas& canvas, int x, int y) {
        const auto* p = VIPS_IMAGE_ADDR(canvas.image.get(), x, y);
        return Colour{p[0], p[1], p[2]};
    }
};

// Blue differs from the red and green of the test pictures, so a blue pixel means background.
// Aspect, rotation and clip keep their defaults unless a test changes them.
lumetra::image::CanvasRequest Request(int width, int height) {
    lumetra::image::CanvasRequest request;
    request.width = width;
    request.height = height;
    request.xDpi = request.yDpi = 300;
    request.background = ColorRef(fixtures::kBlue);
    return request;
}

} // namespace

TEST_F(CanvasTest, PictureOfTheCanvasShapeFillsItExactly) {
    const std::string path = dir.File("exact.png");
    fixtures::WritePicture(path, Kind::Png, 3000, 2000, fixtures::kRed);
    auto canvas = Fit(path, Request(1800, 1200));
    ASSERT_EQ(canvas.image->Xsize, 1800);
    ASSERT_EQ(canvas.image->Ysize, 1200);
    // Both shapes are 3:2, so no stripe is due. The corners would show blue if rounding left the
    // scaled picture even one pixel short.
    for (auto [x, y] : {std::pair{0, 0}, {1799, 0}, {0, 1199}, {1799, 1199}, {900, 600}})
        EXPECT_TRUE(Near(At(canvas, x, y), fixtures::kRed, 0)) << x << "," << y;
}

TEST_F(CanvasTest, RelativelyWiderPictureLeavesStripesAboveAndBelow) {
    const std::string path = dir.File("wide.png");
    // At 1800 wide the picture is 1990 * 1800 / 3000 = 1194 high. The 6 spare rows split into 3
    // above and 3 below: rows 0 to 2 and 1197 to 1199 are background, rows 3 to 1196 are picture.
    fixtures::WritePicture(path, Kind::Png, 3000, 1990, fixtures::kRed);
    auto canvas = Fit(path, Request(1800, 1200));
    for (int y : {0, 2, 1197, 1199})
        EXPECT_TRUE(Near(At(canvas, 900, y), fixtures::kBlue, 0)) << y;
    for (int y : {3, 600, 1196})
        EXPECT_TRUE(Near(At(canvas, 900, y), fixtures::kRed, 0)) << y;
}

TEST_F(CanvasTest, PortraitCanvasIsTurnedCounterClockwise) {
    // Stretched onto a 1200 x 1800 canvas: red on top, green below. After a
    // quarter turn counter-clockwise the top edge is the left edge.
    const std::string path = dir.File("halves.png");
    fixtures::WriteTwoColourPicture(path, Kind::Png, 300, 200, fixtures::kRed, fixtures::kGreen,
                                    false);
    auto request = Request(1200, 1800);
    // With the aspect kept, the 3:2 picture would leave background at the top and bottom of the
    // portrait canvas, and the samples near the ends would be blue.
    request.maintainAspect = false;
    request.rotatePortrait = true;
    auto canvas = Fit(path, request);
    ASSERT_EQ(canvas.image->Xsize, 1800);
    ASSERT_EQ(canvas.image->Ysize, 1200);
    // The colours meet at x = 900 after the turn. A clockwise turn would swap these two results.
    EXPECT_TRUE(Near(At(canvas, 10, 600), fixtures::kRed, 0));
    EXPECT_TRUE(Near(At(canvas, 1790, 600), fixtures::kGreen, 0));

    // A landscape canvas is never turned.
    auto landscape = Request(1800, 1200);
    landscape.rotatePortrait = true;
    EXPECT_EQ(Fit(path, landscape).image->Xsize, 1800);
}

TEST_F(CanvasTest, ClipRectangleSelectsThePartDrawn) {
    const std::string path = dir.File("sides.png");
    // Here the halves lie side by side and meet at x = 200, where two of the clips start.
    fixtures::WriteTwoColourPicture(path, Kind::Png, 400, 200, fixtures::kRed, fixtures::kGreen,
                                    true);
    struct Case {
        lumetra::image::Placement clip;
        Colour left, right;
    } cases[] = {
        // A part of the right half, of the canvas's shape: green everywhere.
        {{200, 0, 200, 100}, fixtures::kGreen, fixtures::kGreen},
        // Zero width: ignored, the whole picture is drawn.
        {{10, 10, 0, 100}, fixtures::kRed, fixtures::kGreen},
        // Reaching beyond the picture: the part outside stays background.
        {{200, 0, 400, 200}, fixtures::kGreen, fixtures::kBlue},
    };
    // The last clip spans x = 200 to 600 but the picture ends at 400. At half scale, canvas
    // columns 0 to 99 are green and 100 to 199 stay blue. In the ignored clip the whole 400 x 200
    // picture is halved, so red meets green at column 100.
    for (const auto& c : cases) {
        auto request = Request(200, 100);
        request.clip = c.clip;
        auto canvas = Fit(path, request);
        EXPECT_TRUE(Near(At(canvas, 5, 50), c.left, 0)) << c.clip.x << "," << c.clip.width;
        EXPECT_TRUE(Near(At(canvas, 194, 50), c.right, 0)) << c.clip.x << "," << c.clip.width;
    }
}

TEST_F(CanvasTest, ObjectReportsTheCanvasAndRefusesBadCanvases) {
    const std::string path = dir.File("photo.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 3000, 2000, fixtures::kRed, 72);
    auto image = LoadedImage(path);
    // The edges give 1210 - 10 = 1200 by 1810 - 10 = 1800, which is reported below as 1800 x 1200
    // after the turn.
    RECT portrait{10, 10, 1210, 1810}; // position ignored
    ASSERT_EQ(image->FitToCanevas(&portrait, nullptr, 300, 254, 0, 1, 1), S_OK);
    ULONG width = 0, height = 0;
    double xDpi = 0, yDpi = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    image->get_XResolution(&xDpi);
    image->get_YResolution(&yDpi);
    EXPECT_EQ(width, 1800u);
    EXPECT_EQ(height, 1200u);
    // The unequal resolutions show that turning the canvas does not exchange them.
    EXPECT_EQ(xDpi, 300);
    EXPECT_EQ(yDpi, 254);

    // A canvas without area fails and leaves the picture as its file gives it.
    for (RECT bad : {RECT{0, 0, 0, 100}, RECT{0, 0, 100, -5}}) {
        // The failed call also discards the earlier successful fit: the width goes from 1800 back
        // to the file's 3000, and the resolution back to 72.
        EXPECT_EQ(image->FitToCanevas(&bad, nullptr, 300, 300, 0, 1, 0), E_FAIL);
        image->get_Width(&width);
        image->get_XResolution(&xDpi);
        EXPECT_EQ(width, 3000u);
        EXPECT_NEAR(xDpi, 72, 0.5);
    }
    // A missing rectangle or a zero resolution is an argument error, unlike a rectangle without
    // area, which gives E_FAIL.
    EXPECT_EQ(image->FitToCanevas(nullptr, nullptr, 300, 300, 0, 1, 0), E_INVALIDARG);
    RECT canvas{0, 0, 100, 100};
    EXPECT_EQ(image->FitToCanevas(&canvas, nullptr, 0, 300, 0, 1, 0), E_INVALIDARG);
    // 100000 x 100000 is ten thousand million pixels, refused with an error text of its own.
    RECT enormous{0, 0, 100000, 100000};
    EXPECT_EQ(image->FitToCanevas(&enormous, nullptr, 300, 300, 0, 1, 0), E_OUTOFMEMORY);
    EXPECT_EQ(TakeErrorText(), "Out of available memory.");

    // An object with no picture loaded fails even though the canvas itself is valid.
    auto empty = NewImage();
    EXPECT_EQ(empty->FitToCanevas(&canvas, nullptr, 300, 300, 0, 1, 0), E_FAIL);
}

TEST_F(CanvasTest, SavedJpegCarriesKeptTagsAndTheCanvasResolution) {
    const std::string source = dir.File("camera.jpg");
    fixtures::WritePicture(source, Kind::Jpeg, 3000, 2000, fixtures::kRed, 72);
    // Orientation 6 means the stored pixels need a quarter turn, so this 3000 x 2000 file shows a
    // portrait picture.
    fixtures::SetExif(source, {
                                  {"Exif.Image.Make", "Canon"},
                                  {"Exif.Image.Model", "Canon EOS 5D"},
                                  {"Exif.Image.Orientation", "6"},
                                  {"Exif.Photo.DateTimeOriginal", "2007:08:15 14:03:27"},
                                  {"Exif.Photo.FNumber", "28/10"},
                                  // Not a kept tag: stays behind.
                                  {"Exif.Image.Artist", "Somebody"},
                              });
    auto image = LoadedImage(source);
    RECT canvas{0, 0, 1800, 1200};
    ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), S_OK);

    // Quality outside 0 to 100 and an empty path are argument errors. A folder that does not exist
    // only shows when writing, so it gives E_FAIL.
    EXPECT_EQ(image->SaveAsJpeg(dir.File("out.jpg"), 101), E_INVALIDARG);
    EXPECT_EQ(image->SaveAsJpeg(dir.File("out.jpg"), -1), E_INVALIDARG);
    EXPECT_EQ(image->SaveAsJpeg("", 85), E_INVALIDARG);
    EXPECT_EQ(image->SaveAsJpeg(dir.File("no-such-folder/out.jpg"), 85), E_FAIL);

    const std::string target = dir.File("out.jpg");
    fixtures::WriteBytes(target, std::vector<std::uint8_t>(100000, 0xAB)); // overwritten
    ASSERT_EQ(image->SaveAsJpeg(target, 85), S_OK);

    std::map<std::string, std::string> tags;
    // Looking up an absent tag below yields an empty string, so a lost tag fails its comparison
    // instead of stopping the test.
    for (auto& [key, value] : fixtures::ReadExif(target))
        tags[key] = value;
    EXPECT_EQ(tags["Exif.Image.Make"], "Canon");
    EXPECT_EQ(tags["Exif.Image.Model"], "Canon EOS 5D");
    // The pixels were turned upright, so the tag no longer turns them.
    EXPECT_EQ(tags["Exif.Image.Orientation"], "1");
    EXPECT_EQ(tags["Exif.Photo.DateTimeOriginal"], "2007:08:15 14:03:27");
    EXPECT_EQ(tags["Exif.Photo.FNumber"], "28/10");
    // The source was written at 72 dpi; the saved tags must carry the canvas's 300 instead. Unit 2
    // is inches in Exif.
    EXPECT_EQ(tags["Exif.Image.XResolution"], "300/1");
    EXPECT_EQ(tags["Exif.Image.YResolution"], "300/1");
    EXPECT_EQ(tags["Exif.Image.ResolutionUnit"], "2");
    // Uses count because indexing the map would insert the missing key.
    EXPECT_EQ(tags.count("Exif.Image.Artist"), 0u);

    // The written file reads back as a picture of the canvas.
    auto written = LoadedImage(target);
    ULONG width = 0, height = 0;
    double xDpi = 0;
    written->get_Width(&width);
    written->get_Height(&height);
    written->get_XResolution(&xDpi);
    EXPECT_EQ(width, 1800u);
    EXPECT_EQ(height, 1200u);
    EXPECT_NEAR(xDpi, 300, 0.01);
    std::string model;
    EXPECT_EQ(written->get_CameraModel(&model), S_OK);
    EXPECT_EQ(model, "Canon EOS 5D");
}

TEST_F(CanvasTest, SaveWithoutFitWritesThePictureAtItsOwnSize) {
    const std::string source = dir.File("plain.png");
    fixtures::WritePicture(source, Kind::Png, 120, 80, fixtures::kGreen);
    auto image = LoadedImage(source);
    const std::string target = dir.File("plain.jpg");
    // Quality 0 is the lowest accepted value, the counterpart of the refused -1.
    ASSERT_EQ(image->SaveAsJpeg(target, 0), S_OK);
    auto written = LoadedImage(target);
    ULONG width = 0;
    written->get_Width(&width);
    EXPECT_EQ(width, 120u);

    auto empty = NewImage();
    // Saving without a picture gives E_UNEXPECTED, where fitting without one gives E_FAIL.
    EXPECT_EQ(empty->SaveAsJpeg(target, 85), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorText(), "No image has been set yet.");
}

TEST_F(CanvasTest, AbortStopsFittingAndEncodingPartWay) {
    // Big enough that libvips computes it in many pieces.
    const std::string path = dir.File("big.png");
    fixtures::WritePicture(path, Kind::Png, 2000, 2000, fixtures::kRed);
    lumetra::image::PictureInfo info;
    ASSERT_EQ(lumetra::image::ProbePicture(path, &info), lumetra::image::OpenStatus::Ok);
    // Each check lets the work start, then asks for the abort.
    std::atomic<int> polls{0};
    lumetra::image::AbortCheck abort = [&polls] { return polls.fetch_add(1) >= 2; };
    lumetra::image::Canvas canvas;
    EXPECT_EQ(lumetra::image::FitCanvas(path, info, Request(1800, 1800), abort, &canvas),
              lumetra::image::CanvasStatus::Aborted);
    EXPECT_GT(polls.load(), 2);
    EXPECT_FALSE(canvas.image);

    canvas = Fit(path, Request(1800, 1800));
    polls = 0;
    const std::string target = dir.File("aborted.jpg");
    EXPECT_EQ(lumetra::image::WriteJpegFile(canvas.image.get(), 85, 300, 300, {}, abort, target),
              lumetra::image::SaveStatus::Aborted);
    EXPECT_GT(polls.load(), 2);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CanvasTest, ObjectAbortFlagStopsFitAndSaveUntilCleared) {
    const std::string path = dir.File("photo.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 3000, 2000, fixtures::kRed, 72);
    auto image = LoadedImage(path);
    ComPtr<lumetra::image::ILumetraImageInternal> control;
    ASSERT_EQ(image.As(&control), S_OK);
    LONG abort = 0;
    // The object keeps the address and reads the variable during later calls: changing `abort`
    // below takes effect without another put_AbortFlag. The variable must therefore stay alive
    // until the flag is detached.
    ASSERT_EQ(control->put_AbortFlag(&abort), S_OK);
    RECT canvas{0, 0, 1800, 1200};
    ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), S_OK);

    abort = 1;
    const std::string target = dir.File("out.jpg");
    EXPECT_EQ(image->SaveAsJpeg(target, 85), E_ABORT);
    // Nothing was saved to this path before, so its absence shows that the aborted save left no
    // partial file.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), E_ABORT);

    // The object is still usable.
    abort = 0;
    ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), S_OK);
    EXPECT_EQ(image->SaveAsJpeg(target, 85), S_OK);
    ASSERT_EQ(control->put_AbortFlag(nullptr), S_OK);
    // After detaching with null, the variable no longer matters: the save succeeds although it is
    // 1 again.
    abort = 1;
    EXPECT_EQ(image->SaveAsJpeg(target, 85), S_OK);
}

TEST_F(CanvasTest, TurnedCanvasIsTheUnturnedOneTurnedForEveryOrientation) {
    // A turned canvas turns the picture before placing it, together with the
    // file's own turn: the result must be exactly the plain canvas turned a
    // quarter counter-clockwise, stripes and clip included.
    const std::string source = dir.File("gradient.jpg");
    fixtures::WriteGradientPicture(source, Kind::Jpeg, 360, 240);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::string path = dir.File("turned-" + std::to_string(orientation) + ".jpg");
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
        fixtures::SetExif(path, {{"Exif.Image.Orientation", std::to_string(orientation)}});
        auto request = Request(150, 230);
        // Reaching past the picture's right edge, of another shape than the
        // canvas: background on two sides.
        request.clip = lumetra::image::Placement{100, 20, 200, 250};
        auto plain = Fit(path, request);
        request.rotatePortrait = true;
        auto turned = Fit(path, request);
        ASSERT_TRUE(plain.image && turned.image);

        VipsImage* t = nullptr;
        ASSERT_EQ(vips_rot(plain.image.get(), &t, VIPS_ANGLE_D270, nullptr), 0);
        lumetra::image::VipsImagePtr expected(t);
        std::size_t expectedSize = 0, turnedSize = 0;
        auto* want =
            static_cast<std::uint8_t*>(vips_image_write_to_memory(expected.get(), &expectedSize));
        auto* got =
            static_cast<std::uint8_t*>(vips_image_write_to_memory(turned.image.get(), &turnedSize));
        ASSERT_EQ(turned.image->Xsize, 230);
        ASSERT_EQ(turned.image->Ysize, 150);
        ASSERT_EQ(expectedSize, turnedSize);
        EXPECT_EQ(std::memcmp(want, got, turnedSize), 0);
        g_free(want);
        g_free(got);
    }
}
