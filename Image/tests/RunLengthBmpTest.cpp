#include "PictureFile.h"
#include "TestSupport.h"

#include <vips/vips.h>

using namespace testsupport;

namespace {

// Palette indices 0 to 3: black, red, green, blue.
const fixtures::Colour kPalette[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// A run-length BMP (8 or 4 bits) of width x height with the four colours
// above and `stream` as its pixel data; `coloursUsed` as the header says.
std::vector<std::uint8_t> RunLengthBmp(int bits, int width, int height,
                                       const std::vector<std::uint8_t>& stream,
                                       std::uint32_t coloursUsed = 4) {
    std::vector<std::uint8_t> palette;
    const std::size_t entries = coloursUsed == 0 ? std::size_t{1} << bits : coloursUsed;
    for (std::size_t i = 0; i < entries; ++i) {
        const fixtures::Colour c = kPalette[i % 4];
        palette.insert(palette.end(),
                       {std::uint8_t(c.blue), std::uint8_t(c.green), std::uint8_t(c.red), 0});
    }
    auto le = [](std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size());
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    le(bmp, offset + std::uint32_t(stream.size()), 4);
    le(bmp, 0, 4);
    le(bmp, offset, 4);
    for (std::uint32_t v : {40u, std::uint32_t(width), std::uint32_t(height)})
        le(bmp, v, 4);
    le(bmp, 1, 2);
    le(bmp, std::uint32_t(bits), 2);
    le(bmp, bits == 8 ? 1 : 2, 4); // compression
    for (std::uint32_t v : {std::uint32_t(stream.size()), 2835u, 2835u, coloursUsed, 0u})
        le(bmp, v, 4);
    bmp.insert(bmp.end(), palette.begin(), palette.end());
    bmp.insert(bmp.end(), stream.begin(), stream.end());
    return bmp;
}

// The picture's palette indices, top row first, as the decoder drew them.
std::vector<std::string> DrawnIndices(VipsImage* image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image->Ysize; ++y) {
        std::string row;
        for (int x = 0; x < image->Xsize; ++x) {
            double* values = nullptr;
            int n = 0;
            if (vips_getpoint(image, &values, &n, x, y, nullptr) != 0)
                return {"<unreadable>"};
            fixtures::Colour c{std::uint8_t(values[0]), std::uint8_t(n > 2 ? values[1] : values[0]),
                               std::uint8_t(n > 2 ? values[2] : values[0])};
            g_free(values);
            char index = '?';
            for (int i = 0; i < 4; ++i)
                if (Near(c, kPalette[i], 0))
                    index = char('0' + i);
            row += index;
        }
        rows.push_back(row);
    }
    return rows;
}

class RunLengthBmpTest : public ::testing::Test {
protected:
    OpenStatus Open(const std::vector<std::uint8_t>& bytes, VipsImagePtr* image) {
        const std::string path = dir.File("picture.bmp");
        fixtures::WriteBytes(path, bytes);
        const OpenStatus status = OpenPicture(path, PictureFormat::Bmp, 1, image);
        vips_error_clear();
        return status;
    }
    fixtures::TempDir dir;
};

TEST_F(RunLengthBmpTest, StreamsDecodeToTheirPixels) {
    struct Case {
        const char* name;
        int bits;
        int width;
        std::vector<std::uint8_t> stream; // rows stored bottom up
        std::vector<std::string> top_down;
        std::uint32_t coloursUsed = 4;
    };
    const Case cases[] = {
        {"runs and line ends", 8, 4, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, {"2233", "1111"}},
        {"absolute runs, odd one padded",
         8,
         4,
         {0, 3, 1, 2, 3, 0, 1, 0, 0, 0, 0, 4, 3, 3, 2, 2, 0, 1},
         {"3322", "1230"}},
        {"delta skips pixels", 8, 4, {0, 2, 1, 1, 1, 3, 0, 1}, {"0300", "0000"}},
        {"end of bitmap before the last row", 8, 4, {2, 1, 0, 1}, {"0000", "1100"}},
        {"all rows ended without an end mark", 8, 4, {4, 1, 0, 0, 4, 2, 0, 0}, {"2222", "1111"}},
        {"a run past the row's end goes on in the next",
         8,
         4,
         {6, 1, 2, 2, 0, 1},
         {"1122", "1111"}},
        {"4 bits: runs alternate halves",
         4,
         4,
         {4, 0x12, 0, 0, 0, 4, 0x33, 0x21, 0, 1},
         {"3321", "1212"}},
        {"4 bits: absolute run of three bytes padded",
         4,
         6,
         {0, 6, 0x12, 0x30, 0x21, 0, 0, 0, 6, 0x33, 0, 1},
         {"333333", "123021"}},
        {"4 bits with the palette's size left to the depth",
         4,
         4,
         {4, 0x31, 0, 0, 4, 0x20, 0, 1},
         {"2020", "3131"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VipsImagePtr image;
        ASSERT_EQ(Open(RunLengthBmp(c.bits, c.width, 2, c.stream, c.coloursUsed), &image),
                  OpenStatus::Ok);
        ASSERT_EQ(image->Xsize, c.width);
        EXPECT_EQ(DrawnIndices(image.get()), c.top_down);
    }
}

TEST_F(RunLengthBmpTest, StreamsEndingEarlyAreRefused) {
    struct Case {
        const char* name;
        int bits;
        std::vector<std::uint8_t> stream;
    };
    const Case cases[] = {
        {"after a run", 8, {4, 1}},
        {"inside a run", 8, {4}},
        {"inside a delta", 8, {0, 2, 1}},
        {"inside an absolute run", 8, {0, 4, 1, 2}},
        {"4 bits, inside an absolute run", 4, {0, 4, 0x12}},
        {"no pixel data at all", 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VipsImagePtr image;
        EXPECT_EQ(Open(RunLengthBmp(c.bits, 4, 2, c.stream), &image), OpenStatus::NotAnImage);
    }
    auto beyond = RunLengthBmp(8, 4, 2, {4, 1, 0, 1});
    beyond[10] = 0xF0; // pixel data said to start past the end of the file
    VipsImagePtr image;
    EXPECT_EQ(Open(beyond, &image), OpenStatus::NotAnImage);
}

} // namespace
