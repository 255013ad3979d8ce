#include "TestSupport.h"
#include "ThumbnailRenderer.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vips/vips.h>

using namespace testsupport;
using fixtures::Colour;
using fixtures::Kind;

namespace {

class ThumbnailTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
};

} // namespace

TEST_F(ThumbnailTest, PictureIsScaledIntoTheBoxAndCentred) {
    const Colour background = fixtures::kBlue;
    // The long side fills the box and the short one is rounded: 2000 * 160 / 3000 = 106.67, so
    // 107. The offset is rounded down: (160 - 107) / 2 = 26.
    struct Case {
        int width, height;
        LONG realWidth, realHeight;
        int x, y;
    } cases[] = {
        {3000, 2000, 160, 107, 0, 26},
        {2000, 3000, 107, 160, 26, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = dir.File("p" + std::to_string(c.width) + ".jpg");
        fixtures::WritePicture(path, Kind::Jpeg, c.width, c.height, fixtures::kRed);
        auto image = LoadedImage(path);
        for (LONG highQuality : {0, 1}) {
            HBITMAP raw = nullptr;
            LONG realWidth = 0, realHeight = 0;
            ASSERT_EQ(image->GetThumbnailImage(160, 160, ColorRef(background), highQuality, &raw,
                                               &realWidth, &realHeight),
                      S_OK);
            auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
            EXPECT_EQ(realWidth, c.realWidth);
            EXPECT_EQ(realHeight, c.realHeight);
            LONG width = 0, height = 0, stride = 0;
            bitmap->get_Width(&width);
            bitmap->get_Height(&height);
            bitmap->get_Stride(&stride);
            EXPECT_EQ(width, 160);
            EXPECT_EQ(height, 160);
            EXPECT_EQ(stride, 480);
            // Background just outside the picture, picture just inside.
            const int outsideX = c.x > 0 ? c.x - 1 : 80, outsideY = c.y > 0 ? c.y - 1 : 80;
            // On the axis without a border both points use the middle, 80; on the other they sit
            // one pixel either side of the edge: 25 and 27 for an offset of 26.
            const int insideX = c.x > 0 ? c.x + 1 : 80, insideY = c.y > 0 ? c.y + 1 : 80;
            // Tolerance 0, since no JPEG coding or scaling should touch the background.
            EXPECT_TRUE(Near(PixelOf(bitmap.Get(), outsideX, outsideY), background, 0))
                << Describe(PixelOf(bitmap.Get(), outsideX, outsideY));
            EXPECT_TRUE(Near(PixelOf(bitmap.Get(), insideX, insideY), fixtures::kRed))
                << Describe(PixelOf(bitmap.Get(), insideX, insideY));
            // With an offset of 26 the last row is 26 + 107 - 1 = 132; a picture drawn smaller
            // than reported would show background there.
            const int lastX = c.x + c.realWidth - 1, lastY = c.y + c.realHeight - 1;
            EXPECT_TRUE(Near(PixelOf(bitmap.Get(), lastX, lastY), fixtures::kRed));
        }
    }
}

TEST_F(ThumbnailTest, EveryFormatRenders) {
    for (Kind kind : {Kind::Png, Kind::Tiff, Kind::Bmp}) {
        const std::string path = dir.File("p" + std::to_string(static_cast<int>(kind)));
        fixtures::WritePicture(path, kind, 90, 60, fixtures::kGreen);
        auto image = LoadedImage(path);
        HBITMAP raw = nullptr;
        LONG realWidth = 0, realHeight = 0;
        ASSERT_EQ(image->GetThumbnailImage(30, 30, 0, 1, &raw, &realWidth, &realHeight), S_OK);
        auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
        EXPECT_EQ(realHeight, 20);
        EXPECT_TRUE(Near(PixelOf(bitmap.Get(), 15, 15), fixtures::kGreen, 2));
    }
}

TEST_F(ThumbnailTest, RefusedArgumentsAndMissingPicture) {
    auto empty = NewImage();
    HBITMAP raw = nullptr;
    // No path is set, yet the first two calls give E_INVALIDARG: the arguments are checked before
    // the picture is looked for. Null size outputs are allowed, so the third call gets as far as
    // the missing picture.
    EXPECT_EQ(empty->GetThumbnailImage(0, 160, 0, 0, &raw, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(empty->GetThumbnailImage(160, 160, 0, 0, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(empty->GetThumbnailImage(160, 160, 0, 0, &raw, nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorText(), "No image has been set yet.");
}

TEST_F(ThumbnailTest, AbortFlagSetBeforeTheCall) {
    const std::string path = dir.File("abort.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 300, 200, fixtures::kRed);
    auto image = LoadedImage(path);
    LONG abort = 1;
    // Filled with junk first, to show that an aborted call resets all three outputs; the fake
    // pointer must never be followed.
    HBITMAP raw = reinterpret_cast<HBITMAP>(1);
    LONG realWidth = 5, realHeight = 5;
    EXPECT_EQ(image->GetThumbnailImageEx(160, 160, 0, 0, &raw, &realWidth, &realHeight, &abort),
              E_ABORT);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(realWidth, 0);
    EXPECT_EQ(realHeight, 0);
    // The object is still usable.
    abort = 0;
    EXPECT_EQ(image->GetThumbnailImageEx(160, 160, 0, 0, &raw, &realWidth, &realHeight, &abort),
              S_OK);
    ComPtr<ILumetraBitmap>::Adopt(raw);
}

TEST_F(ThumbnailTest, AbortWhileDrawingStopsTheDecode) {
    // Big enough that libvips computes it in many pieces.
    const std::string path = dir.File("big.png");
    // PNG has no shrink-on-load as JPEG has, so all four million pixels have to be decoded even
    // for a small thumbnail.
    fixtures::WritePicture(path, Kind::Png, 2000, 2000, fixtures::kRed);
    std::atomic<int> polls{0};
    // Lets the work start, then asks for the abort.
    lumetra::image::AbortCheck abort = [&polls] { return polls.fetch_add(1) >= 2; };
    lumetra::image::Thumbnail thumbnail;
    lumetra::image::ThumbnailRequest request{160, 160, 0, true};
    EXPECT_EQ(lumetra::image::RenderThumbnail(path, request, abort, &thumbnail),
              lumetra::image::RenderStatus::Aborted);
    EXPECT_GT(polls.load(), 2);
    EXPECT_TRUE(thumbnail.bitmap.bits.empty());
}

TEST_F(ThumbnailTest, CutOrBrokenPictureDataFailsTheFirstFullDecode) {
    // The header still reads, so the path is accepted; the first drawing
    // reads all the data and fails clearly instead of filling with grey.
    auto cut = [this](const std::string& name, Kind kind, bool progressive) {
        const std::string path = dir.File(name);
        fixtures::WriteTwoColourPicture(path, kind, 400, 400, fixtures::kRed, fixtures::kGreen,
                                        false);
        if (progressive) {
            VipsImage* in = nullptr;
            EXPECT_EQ(vips_jpegload(path.c_str(), &in, "access", VIPS_ACCESS_SEQUENTIAL, nullptr),
                      0);
            void* buffer = nullptr;
            size_t length = 0;
            EXPECT_EQ(vips_jpegsave_buffer(in, &buffer, &length, "interlace", TRUE, nullptr), 0);
            g_object_unref(in);
            auto* p = static_cast<std::uint8_t*>(buffer);
            fixtures::WriteBytes(path, std::vector<std::uint8_t>(p, p + length));
            g_free(buffer);
        }
        auto bytes = fixtures::ReadBytes(path);
        bytes.resize(bytes.size() * 2 / 3);
        fixtures::WriteBytes(path, bytes);
        return path;
    };
    // A PNG whose first data chunk fails its checksum.
    const std::string badCrc = dir.File("bad-crc.png");
    fixtures::WriteTwoColourPicture(badCrc, Kind::Png, 400, 400, fixtures::kRed, fixtures::kGreen,
                                    false);
    auto png = fixtures::ReadBytes(badCrc);
    const std::string idat = "IDAT";
    auto at = std::search(png.begin(), png.end(), idat.begin(), idat.end());
    ASSERT_NE(at, png.end());
    at[8] ^= 0xFF;
    fixtures::WriteBytes(badCrc, png);

    // A TIFF written by libtiff keeps its directory at the end: cut, it is
    // refused as soon as its path is set.
    const std::string cutTiff = cut("cut.tif", Kind::Tiff, false);
    auto refused = NewImage();
    EXPECT_EQ(refused->put_PathName(cutTiff), E_FAIL);
    EXPECT_EQ(TakeErrorText(), "Incompatible file type.");

    for (const std::string& path :
         {cut("cut.jpg", Kind::Jpeg, false), cut("cut-progressive.jpg", Kind::Jpeg, true),
          cut("cut.png", Kind::Png, false), badCrc}) {
        SCOPED_TRACE(path);
        auto image = LoadedImage(path);
        HBITMAP raw = nullptr;
        LONG realWidth = -1, realHeight = -1;
        EXPECT_EQ(image->GetThumbnailImage(100, 100, 0, 1, &raw, &realWidth, &realHeight), E_FAIL);
        EXPECT_EQ(TakeErrorText(), "The picture file is damaged or incomplete.");
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(realWidth, 0);
        // The canvas is drawn from the file when its print file is written.
        RECT canvas{0, 0, 300, 200};
        EXPECT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), S_OK);
        EXPECT_EQ(image->SaveAsJpeg(dir.File("print.jpg"), 85), E_FAIL);
        EXPECT_EQ(TakeErrorText(), "The picture file is damaged or incomplete.");
    }
}

TEST_F(ThumbnailTest, ThumbnailAfterFitShowsTheCanvasThenDropsIt) {
    const std::string path = dir.File("fit.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 300, 200, fixtures::kRed);
    auto image = LoadedImage(path);
    RECT canvas{0, 0, 100, 150};
    ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, ColorRef(fixtures::kBlue), 1, 0),
              S_OK);
    HBITMAP raw = nullptr;
    LONG realWidth = 0, realHeight = 0;
    ASSERT_EQ(image->GetThumbnailImage(100, 150, 0, 0, &raw, &realWidth, &realHeight), S_OK);
    auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
    // The canvas fills the 100 x 150 box exactly; the picture itself would have given 100 x 67. On
    // the canvas it leaves 41 rows above, where row 5 is sampled.
    EXPECT_EQ(realWidth, 100);
    EXPECT_EQ(realHeight, 150);
    // The canvas's blue stripe above the picture.
    EXPECT_TRUE(Near(PixelOf(bitmap.Get(), 50, 5), fixtures::kBlue));
    // The width reported is the picture's own, not the canvas's 100.
    ULONG width = 0;
    EXPECT_EQ(image->get_Width(&width), S_OK);
    EXPECT_EQ(width, 300u);
}

TEST_F(ThumbnailTest, ThumbnailsAndFitsOnOneObjectFromTwoThreads) {
    // The loaders draw thumbnails while the upload fits and saves the same
    // object; each call must see a whole state, never half of another's.
    const std::string path = dir.File("shared.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 600, 400, fixtures::kRed);
    auto image = LoadedImage(path);
    std::atomic<int> failures{0};
    std::thread loader([&] {
        for (int i = 0; i < 8; ++i) {
            HBITMAP raw = nullptr;
            LONG realWidth = 0, realHeight = 0;
            if (image->GetThumbnailImage(64, 64, 0, i & 1, &raw, &realWidth, &realHeight) != S_OK)
                ++failures;
            else
                raw->Release();
        }
    });
    for (int i = 0; i < 8; ++i) {
        RECT canvas{0, 0, 300, 200};
        // The other thread may draw between the fit and the save, and the save must still succeed;
        // a failed fit skips the save and counts once.
        if (image->FitToCanevas(&canvas, nullptr, 300, 300, 0, 1, 0) != S_OK ||
            image->SaveAsJpeg(dir.File("shared-out.jpg"), 80) != S_OK)
            ++failures;
    }
    // Joined before the count is read and before image and failures, which the thread uses by
    // reference, go out of scope.
    loader.join();
    EXPECT_EQ(failures.load(), 0);
}
