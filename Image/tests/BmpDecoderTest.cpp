#include "PictureFile.h"
#include "TestSupport.h"

#include <malloc.h>
#include <vips/vips.h>

using namespace testsupport;

namespace {

using fixtures::Colour;

constexpr Colour kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

constexpr Colour kPalette[] = {kBlack, kRed, kGreen, kBlue}; // indices 0 to 3

// `count` entries of black, red, green and blue, again and again, as a
// palette stores them: blue, green, red and (unless `entry` is 3, OS/2's
// layout) a spare byte.
std::vector<std::uint8_t> Palette(int entry = 4, std::size_t count = 4) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const Colour c = kPalette[i % 4];
        bytes.insert(bytes.end(),
                     {std::uint8_t(c.blue), std::uint8_t(c.green), std::uint8_t(c.red)});
        if (entry == 4)
            bytes.push_back(0);
    }
    return bytes;
}

struct BmpLayout {
    int width = 2;
    int height = 2;
    std::uint32_t infoSize = 40;
    int bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks = {}; // in a longer header, else after a 40-byte one
    std::vector<std::uint8_t> palette = {};
    std::uint32_t coloursUsed = 0;
    std::vector<std::vector<std::uint8_t>> rows = {}; // as stored, each padded here
    bool topDown = false;
    std::vector<std::uint8_t> stream = {}; // the pixel data as it is, without rows
};

// A bitmap of that layout.
std::vector<std::uint8_t> BmpFile(const BmpLayout& s) {
    auto le = [](std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
        fixtures::AppendLittleEndian(&out, v, bytes);
    };
    std::vector<std::uint8_t> info;
    le(info, s.infoSize, 4);
    if (s.infoSize == 12) {
        for (std::uint32_t v :
             {std::uint32_t(s.width), std::uint32_t(s.height), 1u, std::uint32_t(s.bits)})
            le(info, v, 2);
    } else {
        le(info, std::uint32_t(s.width), 4);
        le(info, s.topDown ? std::uint32_t(-s.height) : std::uint32_t(s.height), 4);
        le(info, 1, 2);
        le(info, std::uint32_t(s.bits), 2);
        for (std::uint32_t v : {s.compression, 0u, 2835u, 2835u, s.coloursUsed, 0u})
            le(info, v, 4);
    }
    for (std::uint32_t m : s.masks)
        le(info, m, 4);
    info.resize(std::max<std::size_t>(info.size(), s.infoSize), 0);
    std::vector<std::uint8_t> pixels = s.stream;
    for (const auto& row : s.rows) {
        pixels.insert(pixels.end(), row.begin(), row.end());
        pixels.resize((pixels.size() + 3) / 4 * 4, 0);
    }
    const std::uint32_t offset = 14 + std::uint32_t(info.size() + s.palette.size());
    std::vector<std::uint8_t> file = {'B', 'M'};
    le(file, offset + std::uint32_t(pixels.size()), 4);
    le(file, 0, 4);
    le(file, offset, 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.palette.begin(), s.palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// A run-length bitmap (8 or 4 bits) of the palette's colours with `stream`
// as its pixel data; `coloursUsed` as the header says.
std::vector<std::uint8_t> RunLengthBmp(int bits, int width, int height,
                                       const std::vector<std::uint8_t>& stream,
                                       std::uint32_t coloursUsed = 4) {
    const std::size_t entries = coloursUsed == 0 ? std::size_t{1} << bits : coloursUsed;
    return BmpFile({.width = width,
                    .height = height,
                    .bits = bits,
                    .compression = bits == 8 ? 1u : 2u,
                    .palette = Palette(4, entries),
                    .coloursUsed = coloursUsed,
                    .stream = stream});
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
            const Colour c{int(values[0]), int(n > 2 ? values[1] : values[0]),
                           int(n > 2 ? values[2] : values[0])};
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

class BmpDecoderTest : public ::testing::Test {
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

// Most layouts give the same picture: blue and black over red and green.
TEST_F(BmpDecoderTest, EachLayoutDecodesToItsPixels) {
    struct Case {
        const char* name;
        BmpLayout layout;
        std::vector<Colour> topDown = {kBlue, kBlack, kRed, kGreen};
        int alpha = -1; // the top-left pixel's, where the picture has an alpha channel
    };
    std::vector<std::uint8_t> os2Palette = Palette(3);
    os2Palette.resize(256 * 3, 0); // its size is the depth's
    const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
    const Case cases[] = {
        {"1 bit, the palette's first two",
         {.bits = 1, .palette = Palette(), .coloursUsed = 4, .rows = {{0x80}, {0x40}}},
         {kBlack, kRed, kRed, kBlack}},
        {"4 bits", {.bits = 4, .palette = Palette(), .coloursUsed = 4, .rows = {{0x12}, {0x30}}}},
        {"8 bits", {.bits = 8, .palette = Palette(), .coloursUsed = 4, .rows = {{1, 2}, {3, 0}}}},
        {"8 bits, an index past the palette is black",
         {.bits = 8, .palette = Palette(), .coloursUsed = 4, .rows = {{1, 2}, {3, 200}}}},
        {"OS/2 header, 8 bits",
         {.infoSize = 12, .bits = 8, .palette = os2Palette, .rows = {{1, 2}, {3, 0}}}},
        {"24 bits", {.rows = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 0, 0, 0}}}},
        {"24 bits, top row first",
         {.rows = {{255, 0, 0, 0, 0, 0}, {0, 0, 255, 0, 255, 0}}, .topDown = true}},
        {"16 bits, 5 each", {.bits = 16, .rows = {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0, 0, 0}}}},
        {"16 bits, fields 5-6-5, half red",
         {.bits = 16,
          .compression = 3,
          .masks = masks565,
          .rows = {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0, 0x00, 0x80}}},
         {kBlue, {132, 0, 0}, kRed, kGreen}},
        {"16 bits, no field for blue",
         {.bits = 16,
          .compression = 3,
          .masks = {0x7C00, 0x03E0, 0},
          .rows = {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0, 0, 0}}},
         {kBlack, kBlack, kRed, kGreen}},
        {"32 bits, the spare byte is no alpha",
         {.bits = 32, .rows = {{0, 0, 255, 9, 0, 255, 0, 9}, {255, 0, 0, 9, 0, 0, 0, 9}}}},
        {"32 bits, fields with alpha in a long header",
         {.infoSize = 124,
          .bits = 32,
          .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          .rows = {{0, 0, 255, 255, 0, 255, 0, 255}, {255, 0, 0, 128, 0, 0, 0, 255}}},
         {kBlue, kBlack, kRed, kGreen},
         128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VipsImagePtr image;
        ASSERT_EQ(Open(BmpFile(c.layout), &image), OpenStatus::Ok);
        ASSERT_EQ(image->Xsize, 2);
        ASSERT_EQ(image->Ysize, 2);
        EXPECT_EQ(image->Bands, c.alpha < 0 ? 3 : 4);
        for (int i = 0; i < 4; ++i) {
            double* values = nullptr;
            int n = 0;
            ASSERT_EQ(vips_getpoint(image.get(), &values, &n, i % 2, i / 2, nullptr), 0);
            const Colour got{int(values[0]), int(values[1]), int(values[2])};
            const int alpha = n > 3 ? int(values[3]) : -1;
            g_free(values);
            EXPECT_TRUE(Near(got, c.topDown[i], 0)) << "pixel " << i << ": " << Describe(got);
            if (i == 0 && c.alpha >= 0) {
                EXPECT_EQ(alpha, c.alpha);
            }
        }
    }
}

TEST_F(BmpDecoderTest, AFileThatEndsEarlyIsRefused) {
    struct Case {
        const char* name;
        BmpLayout layout;
        std::size_t cut; // bytes taken off the end
    };
    const Case cases[] = {
        {"in the pixels", {.rows = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 0, 0, 0}}}, 3},
        {"in the palette", {.bits = 8, .palette = Palette(), .coloursUsed = 4, .rows = {}}, 4},
        {"in the bit fields", {.bits = 16, .compression = 3, .masks = {0x7C00}, .rows = {}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = BmpFile(c.layout);
        bytes.resize(bytes.size() - c.cut);
        VipsImagePtr image;
        EXPECT_EQ(Open(bytes, &image), OpenStatus::NotAnImage);
    }
}

TEST_F(BmpDecoderTest, RunLengthStreamsDecodeToTheirPixels) {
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

TEST_F(BmpDecoderTest, RunLengthStreamsEndingEarlyAreRefused) {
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

// The heap in use, mapped blocks included.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(BmpDecoderTest, BrokenBmpsLeaveNoMemoryBehind) {
    // A program shown a folder of broken files opens each of them; ImageMagick's
    // BMP reader kept about 17 KB of each it refused (these three among them).
    auto cut24 = fixtures::BmpBytes(64, 48, false);
    cut24.resize(cut24.size() / 2);
    auto cutRunLength = fixtures::BmpBytes(64, 48, true);
    cutRunLength.resize(cutRunLength.size() / 2);
    auto sizeMismatch = fixtures::BmpBytes(64, 48, false);
    sizeMismatch[2] ^= 0x10; // the file header's length is not the file's
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"24 bits, cut", cut24},
        {"run length, cut", cutRunLength},
        {"a length that is not the file's", sizeMismatch},
    };
    constexpr int kLoads = 200;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        VipsImagePtr image;
        for (int i = 0; i < 5; ++i) // caches and registries fill on the first loads
            Open(bytes, &image);
        const std::size_t before = HeapInUse();
        for (int i = 0; i < kLoads; ++i) {
            image.reset();
            Open(bytes, &image);
        }
        image.reset();
        const std::size_t after = HeapInUse();
        const std::size_t grown = after > before ? after - before : 0;
        EXPECT_LT(grown, std::size_t{kLoads} * 1024) << grown / kLoads << " bytes a load";
    }
}

} // namespace
