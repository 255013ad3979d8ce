// Photos taken on their side: whatever the EXIF orientation says, the object
// reports the upright size, draws upright thumbnails and writes upright print
// files tagged Orientation 1. Each fixture is the upright picture stored the
// way a camera stores it for that orientation: red marks the upright top-left
// corner, blue the upright top-right corner, the rest is green.
#include "TestSupport.h"

#include <map>
#include <vips/vips.h>

using namespace testsupport;
using fixtures::Colour;
using fixtures::Kind;

namespace {

// The sides differ so that a missing quarter turn shows in the size alone: 300 x 400 instead of
// 400 x 300.
constexpr int kWidth = 400; // upright
constexpr int kHeight = 300;
constexpr int kMark = 100;

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Places a square mark so that it touches the given corner; width and height are those of the
// stored picture, not the upright one. In a stored 300 x 400 picture, BottomLeft gives x = 0 and y
// = 400 - 100 = 300.
fixtures::Mark MarkAt(Corner corner, int width, int height, Colour colour) {
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    return {right ? width - kMark : 0, bottom ? height - kMark : 0, kMark, colour};
}

// Two marks are needed because one cannot tell a turn from a mirroring: orientations 1 and 5 both
// store red at the top left and differ in where blue lies.
struct Case {
    Kind kind;
    int orientation;
    Corner redStored;  // where the upright top-left corner is stored
    Corner blueStored; // where the upright top-right corner is stored
};

// Orientation 6, for example, is shown turned a quarter clockwise: the stored bottom-left corner
// comes to the top left, so red is stored there, and the stored top-left corner comes to the top
// right, so blue is stored there.
const Case kCases[] = {
    {Kind::Jpeg, 1, Corner::TopLeft, Corner::TopRight},
    {Kind::Jpeg, 2, Corner::TopRight, Corner::TopLeft},
    {Kind::Jpeg, 3, Corner::BottomRight, Corner::BottomLeft},
    {Kind::Jpeg, 4, Corner::BottomLeft, Corner::BottomRight},
    {Kind::Jpeg, 5, Corner::TopLeft, Corner::BottomLeft},
    {Kind::Jpeg, 6, Corner::BottomLeft, Corner::TopLeft},
    {Kind::Jpeg, 7, Corner::BottomRight, Corner::TopRight},
    {Kind::Jpeg, 8, Corner::TopRight, Corner::BottomRight},
    {Kind::Tiff, 6, Corner::BottomLeft, Corner::TopLeft},
};

// Reads pixels of a written file.
class WrittenPicture {
public:
    // A file that cannot be opened leaves image_ null instead of throwing, so callers check get()
    // before At(). The orientation tag is not applied on load: sizes and pixels are read as
    // stored.
    explicit WrittenPicture(const std::string& path)
        : image_(vips_image_new_from_file(path.c_str(), nullptr)) {}
    ~WrittenPicture() {
        if (image_)
            g_object_unref(image_);
    }
    VipsImage* get() const { return image_; }
    // Asks libvips for one pixel and rounds its doubles to whole numbers. A failed read, such as a
    // point outside the picture, gives -1 in each channel, which no 8-bit pixel can hold.
    Colour At(int x, int y) const {
        double* values = nullptr;
        int n = 0;
        if (vips_getpoint(image_, &values, &n, x, y, nullptr) || n < 3)
            return {-1, -1, -1};
        Colour c{int(values[0] + 0.5), int(values[1] + 0.5), int(values[2] + 0.5)};
        g_free(values);
        return c;
    }

private:
    VipsImage* image_;
};

class OrientationTest : public ::testing::TestWithParam<Case> {
protected:
    fixtures::TempDir dir;

    // Writes the picture first and then adds the tags to the finished file. The name depends only
    // on orientation and format, so a second call for the same case rewrites the same path.
    std::string StoredPicture(const Case& c) {
        const bool swap = c.orientation >= 5;
        const int width = swap ? kHeight : kWidth;
        const int height = swap ? kWidth : kHeight;
        const std::string path = dir.File("o" + std::to_string(c.orientation) +
                                          (c.kind == Kind::Tiff ? ".tif" : ".jpg"));
        fixtures::WriteMarkedPicture(path, c.kind, width, height, fixtures::kGreen,
                                     {MarkAt(c.redStored, width, height, fixtures::kRed),
                                      MarkAt(c.blueStored, width, height, fixtures::kBlue)});
        fixtures::SetExif(path, {{"Exif.Image.Orientation", std::to_string(c.orientation)},
                                 {"Exif.Image.Model", "Side Camera"}});
        return path;
    }
};

} // namespace

TEST_P(OrientationTest, SizeThumbnailAndPrintFileAreUpright) {
    const Case& c = GetParam();
    auto image = LoadedImage(StoredPicture(c));
    ULONG width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    EXPECT_EQ(width, ULONG(kWidth));
    EXPECT_EQ(height, ULONG(kHeight));

    // A quarter of the size: JPEGs shrink on load.
    HBITMAP raw = nullptr;
    LONG drawnWidth = 0, drawnHeight = 0;
    ASSERT_EQ(image->GetThumbnailImage(100, 100, 0, 1, &raw, &drawnWidth, &drawnHeight), S_OK);
    auto thumbnail = ComPtr<ILumetraBitmap>::Adopt(raw);
    // 400 x 300 in a box of 100 is scaled by 0.25 to 100 x 75, leaving 25 rows, 12 of them above.
    EXPECT_EQ(drawnWidth, 100);
    EXPECT_EQ(drawnHeight, 75);
    const int top = (100 - 75) / 2;
    // The marks shrink to 25 pixels, so points 8 from an edge fall well inside them: (8, 20) is
    // red and (91, 20) blue.
    std::map<const char*, std::pair<Colour, Colour>> corners = {
        {"top left", {PixelOf(thumbnail.Get(), 8, top + 8), fixtures::kRed}},
        {"top right", {PixelOf(thumbnail.Get(), 91, top + 8), fixtures::kBlue}},
        {"bottom left", {PixelOf(thumbnail.Get(), 8, top + 66), fixtures::kGreen}},
        {"bottom right", {PixelOf(thumbnail.Get(), 91, top + 66), fixtures::kGreen}},
    };
    for (const auto& [name, seen] : corners)
        EXPECT_TRUE(Near(seen.first, seen.second))
            << "thumbnail " << name << " " << Describe(seen.first);

    // A clip is given in upright pixels: the top right quarter.
    RECT quarter{0, 0, kWidth / 2, kHeight / 2};
    RECT topRight{kWidth / 2, 0, kWidth, kHeight / 2};
    ASSERT_EQ(image->FitToCanevas(&quarter, &topRight, 300, 300, 0xFFFFFF, 1, 0), S_OK);
    const std::string clipped = dir.File("clipped.jpg");
    ASSERT_EQ(image->SaveAsJpeg(clipped, 90), S_OK);
    WrittenPicture part(clipped);
    ASSERT_TRUE(part.get());
    // At 1:1 the clip starts at upright x = 200, so blue, upright x 300 to 399, lands at x 100 to
    // 199 and y 0 to 99. That puts (190, 10) inside it, (10, 10) left of it and (190, 140) below
    // it.
    EXPECT_TRUE(Near(part.At(190, 10), fixtures::kBlue)) << Describe(part.At(190, 10));
    EXPECT_TRUE(Near(part.At(10, 10), fixtures::kGreen)) << Describe(part.At(10, 10));
    EXPECT_TRUE(Near(part.At(190, 140), fixtures::kGreen)) << Describe(part.At(190, 140));

    // The whole picture as a print file, and without a fit.
    RECT canvas{0, 0, kWidth, kHeight};
    ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 0), S_OK);
    const std::string printed = dir.File("printed.jpg");
    ASSERT_EQ(image->SaveAsJpeg(printed, 90), S_OK);
    ASSERT_EQ(image->put_PathName(StoredPicture(c)), S_OK);
    const std::string plain = dir.File("plain.jpg");
    ASSERT_EQ(image->SaveAsJpeg(plain, 90), S_OK);
    for (const std::string& path : {printed, plain}) {
        SCOPED_TRACE(path);
        WrittenPicture written(path);
        ASSERT_TRUE(written.get());
        EXPECT_EQ(vips_image_get_width(written.get()), kWidth);
        EXPECT_EQ(vips_image_get_height(written.get()), kHeight);
        EXPECT_TRUE(Near(written.At(10, 10), fixtures::kRed)) << Describe(written.At(10, 10));
        EXPECT_TRUE(Near(written.At(kWidth - 10, 10), fixtures::kBlue));
        EXPECT_TRUE(Near(written.At(10, kHeight - 10), fixtures::kGreen));
        std::map<std::string, std::string> tags;
        for (auto& [key, value] : fixtures::ReadExif(path))
            tags[key] = value;
        // The pixels are already upright, so a kept camera tag would make viewers turn them again;
        // the model tag shows that other EXIF data still comes across.
        EXPECT_EQ(tags["Exif.Image.Orientation"], "1");
        EXPECT_EQ(tags["Exif.Image.Model"], "Side Camera");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, OrientationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Names such as Jpeg6 and Tiff6 must be unique within the suite, so a
                             // new row needs a new pair of format and orientation.
                             return std::string(info.param.kind == Kind::Tiff ? "Tiff" : "Jpeg") +
                                    std::to_string(info.param.orientation);
                         });
