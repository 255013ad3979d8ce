// A photo the user turned: the object shows it turned on top of the turn the
// file's orientation asks for, in its size, its thumbnails, its clip
// rectangles and its print files, and leaves the file as it was. Each fixture
// is stored the way a camera stores it: red marks the upright top-left
// corner, blue the upright top-right corner, the rest is green.
#include "TestSupport.h"

#include <vips/vips.h>

using namespace testsupport;
using fixtures::Colour;
using fixtures::Kind;

namespace {

constexpr int kWidth = 400; // upright, before the user's turn
constexpr int kHeight = 300;
constexpr int kMark = 100;

enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };

// A corner after `quarterTurns` clockwise quarter turns of the picture.
Corner Turned(Corner corner, int quarterTurns) {
    return static_cast<Corner>((static_cast<int>(corner) + quarterTurns) % 4);
}

// A point 10 pixels inside a corner of a width x height picture.
std::pair<int, int> Inside(Corner corner, int width, int height) {
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    return {right ? width - 10 : 10, bottom ? height - 10 : 10};
}

fixtures::Mark MarkAt(Corner corner, int width, int height, Colour colour) {
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    return {right ? width - kMark : 0, bottom ? height - kMark : 0, kMark, colour};
}

struct Case {
    int orientation; // the file's own
    Corner redStored;
    Corner blueStored;
    LONG degrees; // the user's turn
};

const Case kCases[] = {
    {1, Corner::TopLeft, Corner::TopRight, 90},       {1, Corner::TopLeft, Corner::TopRight, 180},
    {1, Corner::TopLeft, Corner::TopRight, 270},      {1, Corner::TopLeft, Corner::TopRight, -90},
    {6, Corner::BottomLeft, Corner::TopLeft, 90},     {6, Corner::BottomLeft, Corner::TopLeft, 270},
    {3, Corner::BottomRight, Corner::BottomLeft, 90},
};

Colour PixelOfFile(VipsImage* image, int x, int y) {
    double* values = nullptr;
    int n = 0;
    if (vips_getpoint(image, &values, &n, x, y, nullptr) || n < 3)
        return {-1, -1, -1};
    Colour c{int(values[0] + 0.5), int(values[1] + 0.5), int(values[2] + 0.5)};
    g_free(values);
    return c;
}

class RotationTest : public ::testing::TestWithParam<Case> {
protected:
    fixtures::TempDir dir;

    std::string StoredPicture(const Case& c) {
        const bool swap = c.orientation >= 5;
        const int width = swap ? kHeight : kWidth;
        const int height = swap ? kWidth : kHeight;
        const std::string path = dir.File("o" + std::to_string(c.orientation) + ".jpg");
        fixtures::WriteMarkedPicture(path, Kind::Jpeg, width, height, fixtures::kGreen,
                                     {MarkAt(c.redStored, width, height, fixtures::kRed),
                                      MarkAt(c.blueStored, width, height, fixtures::kBlue)});
        fixtures::SetExif(path, {{"Exif.Image.Orientation", std::to_string(c.orientation)}});
        return path;
    }

    static ComPtr<ILumetraImageRotation> RotationOf(ILumetraImage* image) {
        ComPtr<ILumetraImageRotation> rotation;
        EXPECT_EQ(ComPtr<ILumetraImage>(image).As(&rotation), S_OK);
        return rotation;
    }
};

} // namespace

TEST_P(RotationTest, SizeThumbnailClipAndPrintFileShowTheTurnedPhoto) {
    const Case& c = GetParam();
    const std::string path = StoredPicture(c);
    const std::vector<std::uint8_t> before = fixtures::ReadBytes(path);
    auto image = LoadedImage(path);
    ASSERT_EQ(RotationOf(image.Get())->put_Rotation(c.degrees), S_OK);
    const int turns = static_cast<int>(((c.degrees / 90) % 4 + 4) % 4);
    const int width = turns % 2 ? kHeight : kWidth;
    const int height = turns % 2 ? kWidth : kHeight;
    const Corner red = Turned(Corner::TopLeft, turns);
    const Corner blue = Turned(Corner::TopRight, turns);
    LONG degrees = -1;
    RotationOf(image.Get())->get_Rotation(&degrees);
    EXPECT_EQ(degrees, turns * 90);
    ULONG shownWidth = 0, shownHeight = 0;
    image->get_Width(&shownWidth);
    image->get_Height(&shownHeight);
    EXPECT_EQ(shownWidth, ULONG(width));
    EXPECT_EQ(shownHeight, ULONG(height));

    // A thumbnail as large as the picture, so that the corners are easy to find.
    HBITMAP raw = nullptr;
    LONG drawnWidth = 0, drawnHeight = 0;
    ASSERT_EQ(image->GetThumbnailImage(width, height, 0, 1, &raw, &drawnWidth, &drawnHeight), S_OK);
    auto thumbnail = ComPtr<ILumetraBitmap>::Adopt(raw);
    ASSERT_EQ(drawnWidth, width);
    auto [rx, ry] = Inside(red, width, height);
    auto [bx, by] = Inside(blue, width, height);
    EXPECT_TRUE(Near(PixelOf(thumbnail.Get(), rx, ry), fixtures::kRed));
    EXPECT_TRUE(Near(PixelOf(thumbnail.Get(), bx, by), fixtures::kBlue));

    // The whole turned picture as a print file, and a clip of the corner
    // that red is turned to, given in the turned picture's pixels.
    RECT canvas{0, 0, width, height};
    ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 0), S_OK);
    const std::string printed = dir.File("printed.jpg");
    ASSERT_EQ(image->SaveAsJpeg(printed, 90), S_OK);
    VipsImage* written = vips_image_new_from_file(printed.c_str(), nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(vips_image_get_width(written), width);
    EXPECT_EQ(vips_image_get_height(written), height);
    EXPECT_TRUE(Near(PixelOfFile(written, rx, ry), fixtures::kRed));
    EXPECT_TRUE(Near(PixelOfFile(written, bx, by), fixtures::kBlue));
    g_object_unref(written);

    const auto [cx, cy] = Inside(red, width, height);
    const RECT corner{cx < width / 2 ? 0 : width - kMark, cy < height / 2 ? 0 : height - kMark,
                      cx < width / 2 ? kMark : width, cy < height / 2 ? kMark : height};
    RECT square{0, 0, kMark, kMark};
    ASSERT_EQ(image->FitToCanevas(&square, &corner, 300, 300, 0xFFFFFF, 1, 0), S_OK);
    const std::string clipped = dir.File("clipped.jpg");
    ASSERT_EQ(image->SaveAsJpeg(clipped, 90), S_OK);
    VipsImage* part = vips_image_new_from_file(clipped.c_str(), nullptr);
    ASSERT_TRUE(part);
    EXPECT_TRUE(Near(PixelOfFile(part, kMark / 2, kMark / 2), fixtures::kRed));
    g_object_unref(part);

    EXPECT_EQ(fixtures::ReadBytes(path), before) << "the photo itself must stay as it was";
}

INSTANTIATE_TEST_SUITE_P(TurnsOnEveryKindOfStoredPhoto, RotationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const LONG d = info.param.degrees;
                             return "Orientation" + std::to_string(info.param.orientation) +
                                    (d < 0 ? "TurnedBack" : "Turned") +
                                    std::to_string(d < 0 ? -d : d);
                         });

TEST(RotationValues, OnlyQuarterTurnsAreTakenAndTheTurnOutlivesTheFile) {
    fixtures::TempDir dir;
    const std::string wide = dir.File("wide.png");
    fixtures::WritePicture(wide, Kind::Png, 40, 30, fixtures::kRed);
    auto image = NewImage();
    ComPtr<ILumetraImageRotation> rotation;
    ASSERT_EQ(image.As(&rotation), S_OK);
    EXPECT_EQ(rotation->get_Rotation(nullptr), E_INVALIDARG);
    for (LONG refused : {45, 1, -360, 450})
        EXPECT_EQ(rotation->put_Rotation(refused), E_INVALIDARG) << refused;
    LONG degrees = -1;
    EXPECT_EQ(rotation->get_Rotation(&degrees), S_OK);
    EXPECT_EQ(degrees, 0);
    // Set before any file is named, it applies to the file named next.
    ASSERT_EQ(rotation->put_Rotation(-90), S_OK);
    ASSERT_EQ(image->put_PathName(wide), S_OK);
    SIZE size{};
    ASSERT_EQ(image->get_Size(&size), S_OK);
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 40);
    ASSERT_EQ(rotation->put_Rotation(360), S_OK);
    ASSERT_EQ(image->get_Size(&size), S_OK);
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 30);
}
