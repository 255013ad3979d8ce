#include "CLumetraImage.h"
#include "ImagingSession.h"
#include "TestSupport.h"
#include "lumetra/Date.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

using namespace testsupport;
using fixtures::Kind;

namespace {

// The checksum that ends a PNG chunk, computed bit by bit with the register starting as all ones
// and inverted at the end.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes length, type, data and checksum, with numbers in big-endian order. Empty data is valid
// and is used for "IEND".
void AppendChunk(std::vector<std::uint8_t>* png, const char* type,
                 const std::vector<std::uint8_t>& data) {
    auto be32 = [png](std::uint32_t v) {
        for (int shift : {24, 16, 8, 0})
            png->push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the length counts the data alone while the
    // checksum covers type and data. Starting earlier would make the checksum wrong.
    std::size_t start = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data.begin(), data.end());
    be32(Crc32(png->data() + start, png->size() - start));
}

// A well-formed PNG header claiming width x height pixels, with a few bytes
// of (empty) image data.
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height,
                                      std::uint8_t colourType = 2, std::uint8_t interlace = 0) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0})
            header.push_back(static_cast<std::uint8_t>(v >> shift));
    // After the two sizes come 8 bits a channel, the colour type (2 is RGB, 6 is RGB with alpha),
    // the compression and filter methods, and the interlace flag. That makes the 13 bytes a PNG
    // header must have.
    header.insert(header.end(), {8, colourType, 0, 0, interlace});
    AppendChunk(&png, "IHDR", header);
    AppendChunk(&png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AppendChunk(&png, "IEND", {});
    return png;
}

// A small JPEG (baseline or progressive, colour at half size in both
// directions or at full size) whose frame header is rewritten to claim
// width x height pixels.
std::vector<std::uint8_t> JpegClaiming(const fixtures::TempDir& dir, bool progressive,
                                       std::uint16_t width, std::uint16_t height,
                                       bool fullSizeColour = false) {
    // The working files have fixed names in `dir`, so a second call overwrites them. Callers save
    // the returned bytes under another name.
    const std::string path = dir.File("claim.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 16, 16, fixtures::kRed);
    std::string source = path;
    // `fullSizeColour` has an effect just on this path; a baseline file keeps the colour sampling
    // that the fixture's saver chose.
    if (progressive) {
        source = dir.File("claim-progressive.jpg");
        VipsImage* in = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(vips_jpegload(path.c_str(), &in, nullptr), 0);
        EXPECT_EQ(
            vips_jpegsave(in, source.c_str(), "interlace", TRUE, "subsample_mode",
                          fullSizeColour ? VIPS_FOREIGN_SUBSAMPLE_OFF : VIPS_FOREIGN_SUBSAMPLE_ON,
                          nullptr),
            0);
        g_object_unref(in);
    }
    auto bytes = fixtures::ReadBytes(source);
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
        // Looks for the frame header: FF C0 is baseline, FF C2 progressive. After the marker come
        // two bytes of length and one of precision, so the height is at +5 and the width at +7,
        // high byte first. A width of 9504 is stored as 25 20. The compressed data stays that of
        // the 16 x 16 picture.
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return bytes;
}

// Rewrites the Compression tag of a little-endian TIFF's first IFD.
void SetTiffCompression(const std::string& path, std::uint16_t compression) {
    auto bytes = fixtures::ReadBytes(path);
    // The offsets below are read as little-endian, which "I" at the start promises. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(bytes[0], 'I');
    // Reads `n` bytes at `at` from the last to the first, so that the first byte ends up lowest.
    auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | bytes[at + i];
        return v;
    };
    // Bytes 4 to 7 of the file hold the offset of the first directory. It begins with a two-byte
    // count, followed by entries of 12 bytes: tag, type, count, and the value at +8.
    std::size_t ifd = le(4, 4);
    std::size_t entries = le(ifd, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t entry = ifd + 2 + i * 12;
        // 259 is the Compression tag. Its value is two bytes wide and sits in the entry itself, so
        // 33333 is written there as 35 82.
        if (le(entry, 2) == 259) {
            bytes[entry + 8] = static_cast<std::uint8_t>(compression);
            bytes[entry + 9] = static_cast<std::uint8_t>(compression >> 8);
        }
    }
    fixtures::WriteBytes(path, bytes);
}

class ImageObjectTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests never share a folder and may use the
    // same file names.
    fixtures::TempDir dir;
};

} // namespace

// The picture and the original pathname are separate states with separate messages. The error text
// is taken after each failing getter, so one message cannot stand in for the next.
TEST_F(ImageObjectTest, NewObjectHasNothingToReport) {
    auto image = NewImage();
    std::string text;
    ULONG width = 0;
    EXPECT_EQ(image->get_PathName(&text), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorText(), "No image has been set yet.");
    EXPECT_EQ(image->get_Width(&width), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorText(), "No image has been set yet.");
    EXPECT_EQ(image->get_OriginalPathName(&text), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorText(), "The original pathname has not been set.");

    // A missing result place is refused before anything else.
    EXPECT_EQ(image->get_PathName(nullptr), E_INVALIDARG);
    EXPECT_EQ(image->get_Width(nullptr), E_INVALIDARG);
    EXPECT_EQ(image->get_DatePictureTaken(nullptr), E_INVALIDARG);
    EXPECT_EQ(image->put_PathName(""), E_INVALIDARG);
    EXPECT_EQ(image->put_OriginalPathName(""), E_INVALIDARG);
}

TEST_F(ImageObjectTest, BadInputGivesItsStatusAndMessage) {
    const std::string text = dir.File("notes.jpg");
    fixtures::WriteBytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 't', 'e', 'x', 't', '\n'});
    const std::string empty = dir.File("empty.jpg");
    fixtures::WriteBytes(empty, {});
    // A folder with a picture's extension exists but holds no picture, so it belongs with the
    // wrong file types and not with the missing files.
    const std::string folder = dir.File("folder.png");
    std::filesystem::create_directory(folder);
    const std::string huge = dir.File("huge.png");
    fixtures::WriteBytes(huge, PngClaiming(100000, 100000));
    // Both decoders would hold the whole picture (over 320 MiB) in memory.
    const std::string interlaced = dir.File("interlaced.png");
    // 11000 x 11000 pixels of four bytes are 484,000,000 bytes, about 461 MiB. Interlacing spreads
    // each region over several passes, so the decoder cannot work line by line.
    fixtures::WriteBytes(interlaced, PngClaiming(11000, 11000, 6, 1));
    const std::string progressive = dir.File("progressive.jpg");
    fixtures::WriteBytes(progressive, JpegClaiming(dir, true, 12000, 12000));
    const std::string cutHeader = dir.File("cut-header.jpg");
    fixtures::WritePicture(cutHeader, Kind::Jpeg, 64, 64, fixtures::kRed);
    auto bytes = fixtures::ReadBytes(cutHeader);
    // 100 bytes keep the start of a JPEG, so the type can still be recognised, but the rest of the
    // file is gone.
    bytes.resize(100);
    fixtures::WriteBytes(cutHeader, bytes);
    const std::string fifo = dir.File("pipe.jpg");
    // Nothing ever writes to this pipe. An ordinary open for reading would wait for a writer and
    // hang the test, so the refusal has to come without one.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        HRESULT status;
        const char* message;
    } cases[] = {
        {text, E_FAIL, "Incompatible file type."},
        {empty, E_FAIL, "Incompatible file type."},
        {folder, E_FAIL, "Incompatible file type."},
        {huge, E_PICTURE_TOO_LARGE, "The picture is too large to be opened."},
        {interlaced, E_PICTURE_TOO_LARGE, "The picture is too large to be opened."},
        {progressive, E_PICTURE_TOO_LARGE, "The picture is too large to be opened."},
        {cutHeader, E_FAIL, "Incompatible file type."},
        {fifo, E_FAIL, "Incompatible file type."},
        {dir.File("missing.jpg"), E_INVALIDARG, "A file was not found."},
        {dir.File("missing-folder/x.jpg"), E_INVALIDARG, "A file was not found."},
    };
    // One object serves all cases, so a refusal must also leave it fit for the next path.
    auto image = NewImage();
    for (const Case& c : cases) {
        EXPECT_EQ(image->put_PathName(c.path), c.status) << c.path;
        EXPECT_EQ(TakeErrorText(), c.message) << c.path;
        // A failed load leaves no image behind.
        std::string path;
        EXPECT_EQ(image->get_PathName(&path), E_UNEXPECTED) << c.path;
        // The getter above failed on purpose and left its own message, which is dropped so that it
        // cannot be taken for the next case's.
        ClearErrorInfo();
    }
}

TEST_F(ImageObjectTest, LargeHeadersAreRefusedOnlyWhenTheDecoderWouldBufferThem) {
    // The same sizes read line by line are accepted; their (missing) pixels
    // fail only when drawn.
    const std::string png = dir.File("sequential.png");
    // The same size and colour type as the refused interlaced file; just the interlace flag
    // differs.
    fixtures::WriteBytes(png, PngClaiming(11000, 11000, 6, 0));
    const std::string jpeg = dir.File("baseline.jpg");
    fixtures::WriteBytes(jpeg, JpegClaiming(dir, false, 8000, 8000));
    for (const std::string& path : {png, jpeg}) {
        auto image = NewImage();
        EXPECT_EQ(image->put_PathName(path), S_OK) << path;
        ULONG width = 0;
        image->get_Width(&width);
        // Covers both files: the PNG claims 11000 pixels, the JPEG 8000.
        EXPECT_GE(width, 8000u);
    }
}

TEST_F(ImageObjectTest, ProgressiveJpegIsBoundedByTheMemoryItsSamplingNeeds) {
    // A 60-megapixel camera file keeps its colour at half size: 180 MB of
    // coefficients. The same frame with full-size colour would need 360 MB.
    const std::string camera = dir.File("camera-60mp.jpg");
    // 9504 x 6336 is 60,217,344 pixels. Half-size colour adds a quarter of a sample twice, so 1.5
    // coefficients of two bytes a pixel make about 181 MB. With full-size colour it is 3
    // coefficients and about 361 MB, which lies above 320 MiB (335.5 MB).
    fixtures::WriteBytes(camera, JpegClaiming(dir, true, 9504, 6336));
    const std::string fullColour = dir.File("full-colour-60mp.jpg");
    fixtures::WriteBytes(fullColour, JpegClaiming(dir, true, 9504, 6336, true));

    auto image = NewImage();
    ASSERT_EQ(image->put_PathName(camera), S_OK);
    ULONG width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    EXPECT_EQ(width, 9504u);
    EXPECT_EQ(height, 6336u);
    // Set on the object that has just accepted the other file, so an earlier success does not
    // soften the limit.
    EXPECT_EQ(image->put_PathName(fullColour), E_PICTURE_TOO_LARGE);
    EXPECT_EQ(TakeErrorText(), "The picture is too large to be opened.");
}

TEST_F(ImageObjectTest, BmpIsReadFromItsHeaderAndDecodedOnlyWhenDrawn) {
    const std::string whole = dir.File("whole.bmp");
    // 11811 pixels a metre times 0.0254 is 299.9994, hence the small tolerance when the resolution
    // is checked.
    fixtures::WriteBytes(whole, fixtures::BmpBytes(64, 48, false, 11811)); // 300 dpi
    // Pixel data cut short: setting the path does not notice, drawing does.
    const std::string cut = dir.File("cut.bmp");
    auto bytes = fixtures::BmpBytes(64, 48, false, 11811);
    // The file has 54 + 64 * 3 * 48 = 9270 bytes. Half of that keeps the headers whole and fewer
    // than 24 of the 48 rows, so size and resolution can still be read.
    bytes.resize(bytes.size() / 2);
    fixtures::WriteBytes(cut, bytes);

    for (const std::string& path : {whole, cut}) {
        SCOPED_TRACE(path);
        auto image = LoadedImage(path);
        ULONG width = 0, height = 0;
        double dpi = 0;
        image->get_Width(&width);
        image->get_Height(&height);
        image->get_XResolution(&dpi);
        EXPECT_EQ(width, 64u);
        EXPECT_EQ(height, 48u);
        EXPECT_NEAR(dpi, 300, 0.1);
        HBITMAP raw = nullptr;
        LONG drawnWidth = 0, drawnHeight = 0;
        HRESULT drawn = image->GetThumbnailImage(64, 48, 0, 0, &raw, &drawnWidth, &drawnHeight);
        auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
        if (path == whole) {
            ASSERT_EQ(drawn, S_OK);
            // The thumbnail is asked for at the picture's own size and BMP is lossless, so the red
            // is expected back exactly.
            EXPECT_TRUE(Near(PixelOf(bitmap.Get(), 32, 24), fixtures::kRed, 0));
        } else {
            EXPECT_EQ(drawn, E_FAIL);
            EXPECT_EQ(TakeErrorText(), "The picture file is damaged or incomplete.");
        }
    }
}

TEST_F(ImageObjectTest, BmpClaimingMorePixelsThanWeHoldIsRefusedBeforeDecoding) {
    // A few hundred bytes of run-length data can claim any size; so can a
    // real 8000 x 8000 picture, which would take gigabytes to decode.
    const std::string claim = dir.File("claim.bmp");
    auto bytes = fixtures::BmpBytes(16, 16, true);
    const std::uint32_t side = 60000;
    // Width and height follow the 14-byte file header and the four-byte size of the info header,
    // so they start at 18 and 22. 60000 is stored low byte first as 60 EA 00 00, and the two
    // together claim 3.6 thousand million pixels.
    for (int at : {18, 22})
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = std::uint8_t(side >> (8 * i));
    fixtures::WriteBytes(claim, bytes);
    const std::string large = dir.File("large.bmp");
    // This file is complete. A row takes 32 runs of two bytes and an end mark, 66 bytes in all, so
    // 8000 rows need little more than half a megabyte.
    fixtures::WriteBytes(large, fixtures::BmpBytes(8000, 8000, true));

    for (const std::string& path : {claim, large}) {
        auto image = NewImage();
        EXPECT_EQ(image->put_PathName(path), E_PICTURE_TOO_LARGE) << path;
        EXPECT_EQ(TakeErrorText(), "The picture is too large to be opened.") << path;
    }
}

TEST_F(ImageObjectTest, UnreadableFileIsAccessDenied) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const std::string path = dir.File("private.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 32, 32, fixtures::kRed);
    // Done after writing, since the fixture itself needs access. The file can still be found, so
    // the status must differ from that of a missing file.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    auto image = NewImage();
    EXPECT_EQ(image->put_PathName(path), E_ACCESSDENIED);
    EXPECT_EQ(TakeErrorText(), "Access was denied.");
}

TEST_F(ImageObjectTest, TiffWithUnknownCompressionIsRefused) {
    const std::string path = dir.File("odd.tif");
    fixtures::WritePicture(path, Kind::Tiff, 64, 48, fixtures::kRed);
    // Size and resolution tags stay readable, yet the path must be refused at once. A picture that
    // could never be decoded is not left to fail when drawn, as a cut BMP is.
    SetTiffCompression(path, 33333); // no codec has this number
    auto image = NewImage();
    EXPECT_EQ(image->put_PathName(path), E_FAIL);
    EXPECT_EQ(TakeErrorText(), "Incompatible file type.");
}

// A resolution of 0 in the table means that the fixture states none, and the object is then
// expected to report 72.
TEST_F(ImageObjectTest, ReportsSizeResolutionAndFileFactsOfEachFormat) {
    struct Case {
        Kind kind;
        const char* name;
        const char* type;
        double dpi;
        double expectedDpi;
    } cases[] = {
        {Kind::Jpeg, "photo.jpg", "image/jpeg", 300, 300},
        {Kind::Jpeg, "plain.jpg", "image/jpeg", 0, 72},
        {Kind::Png, "photo.png", "image/png", 0, 72},
        {Kind::Tiff, "photo.tif", "image/tiff", 240, 240},
        {Kind::Bmp, "photo.bmp", "image/bmp", 0, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        // Width and height differ, so a getter that swapped them would be caught.
        fixtures::WritePicture(path, c.kind, 300, 200, fixtures::kGreen, c.dpi);
        auto image = LoadedImage(path);
        ULONG width = 0, height = 0;
        SIZE size;
        RECT rect;
        double xDpi = 0, yDpi = 0;
        std::uint64_t fileSize = 0;
        std::string text;
        EXPECT_EQ(image->get_Width(&width), S_OK);
        EXPECT_EQ(image->get_Height(&height), S_OK);
        EXPECT_EQ(width, 300u);
        EXPECT_EQ(height, 200u);
        EXPECT_EQ(image->get_Size(&size), S_OK);
        EXPECT_EQ(size.cx, 300);
        EXPECT_EQ(size.cy, 200);
        EXPECT_EQ(image->get_Rect(&rect), S_OK);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.right, 300);
        EXPECT_EQ(rect.bottom, 200);
        EXPECT_EQ(image->get_XResolution(&xDpi), S_OK);
        EXPECT_EQ(image->get_YResolution(&yDpi), S_OK);
        // The resolution is converted to pixels per millimetre and then to the units of the file
        // format, so a small rounding error is allowed.
        EXPECT_NEAR(xDpi, c.expectedDpi, 0.5);
        EXPECT_NEAR(yDpi, c.expectedDpi, 0.5);
        EXPECT_EQ(image->get_FileSize(&fileSize), S_OK);
        EXPECT_EQ(fileSize, std::filesystem::file_size(path));
        EXPECT_EQ(image->get_PathName(&text), S_OK);
        EXPECT_EQ(text, path);
        EXPECT_EQ(image->get_DisplayName(&text), S_OK);
        EXPECT_EQ(text, c.name);
        EXPECT_EQ(image->get_DisplayType(&text), S_OK);
        EXPECT_EQ(text, c.type);
    }
}

TEST_F(ImageObjectTest, CameraModelInItsThreeForms) {
    const std::string ascii = dir.File("ascii.jpg");
    fixtures::WritePicture(ascii, Kind::Jpeg, 40, 30, fixtures::kRed);
    fixtures::SetExif(ascii, {{"Exif.Image.Model", "Canon EOS 5D"}});
    const std::string latin1 = dir.File("latin1.jpg");
    fixtures::WritePicture(latin1, Kind::Jpeg, 40, 30, fixtures::kRed);
    // E9 is an accented e in Latin-1 and not valid UTF-8 at this place. The getter must deliver it
    // as the UTF-8 pair C3 A9.
    fixtures::SetExif(latin1, {{"Exif.Image.Model", "Cam\xE9ra"}});
    const std::string other = dir.File("undefined.jpg");
    fixtures::WritePicture(other, Kind::Jpeg, 40, 30, fixtures::kRed);
    // A tag that is present but not text counts as found: S_OK with an empty string. S_FALSE is
    // kept for a file without the tag.
    fixtures::SetExif(other, {{"Exif.Image.Model", "undefined:Canon"}});
    const std::string bare = dir.File("bare.png");
    fixtures::WritePicture(bare, Kind::Png, 40, 30, fixtures::kRed);
    // libvips drops a TIFF's tags; they are read from the file itself.
    const std::string tiff = dir.File("tagged.tif");
    fixtures::WritePicture(tiff, Kind::Tiff, 40, 30, fixtures::kRed);
    fixtures::SetExif(tiff, {{"Exif.Image.Model", "Nikon D3"}});

    struct Case {
        std::string path;
        HRESULT status;
        std::string model;
    } cases[] = {
        {ascii, S_OK, "Canon EOS 5D"}, {latin1, S_OK, "Cam\xC3\xA9ra"}, {other, S_OK, ""},
        {bare, S_FALSE, ""},           {tiff, S_OK, "Nikon D3"},
    };
    for (const Case& c : cases) {
        auto image = LoadedImage(c.path);
        // A value the getter must overwrite, so the empty results show that it clears the string
        // even when it returns S_FALSE.
        std::string model = "stale";
        EXPECT_EQ(image->get_CameraModel(&model), c.status) << c.path;
        EXPECT_EQ(model, c.model) << c.path;
    }
}

// The shutter's moment first: an editor that saved the photo later
// rewrote DateTime, and a tag that holds no date gives way to the next.
TEST_F(ImageObjectTest, DatePictureTakenPrefersTheMomentTheShutterFired) {
    DATE shutter = 0, digitized = 0, edited = 0;
    ASSERT_EQ(DateFromParts(2007, 8, 15, 14, 3, 27, &shutter), S_OK);
    ASSERT_EQ(DateFromParts(2007, 8, 16, 9, 0, 0, &digitized), S_OK);
    ASSERT_EQ(DateFromParts(2021, 3, 1, 10, 0, 0, &edited), S_OK);
    constexpr const char* kOriginal = "Exif.Photo.DateTimeOriginal";
    constexpr const char* kDigitized = "Exif.Photo.DateTimeDigitized";
    constexpr const char* kEdited = "Exif.Image.DateTime";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> tags;
        HRESULT status;
        DATE date;
    } cases[] = {
        {"all three",
         {{kOriginal, "2007:08:15 14:03:27"},
          {kDigitized, "2007:08:16 09:00:00"},
          {kEdited, "2021:03:01 10:00:00"}},
         S_OK,
         shutter},
        {"only the original", {{kOriginal, "2007:08:15 14:03:27"}}, S_OK, shutter},
        {"digitized and edited",
         {{kDigitized, "2007:08:16 09:00:00"}, {kEdited, "2021:03:01 10:00:00"}},
         S_OK,
         digitized},
        {"only the edit", {{kEdited, "2021:03:01 10:00:00"}}, S_OK, edited},
        {"an unset camera clock",
         {{kOriginal, "0000:00:00 00:00:00"}, {kEdited, "2021:03:01 10:00:00"}},
         S_OK,
         edited},
        {"none", {}, S_FALSE, 0},
        {"no real date anywhere", {{kEdited, "2007:13:15 14:03:27"}}, E_INVALIDARG, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.File("date" + std::to_string(n++) + ".jpg");
        fixtures::WritePicture(path, Kind::Jpeg, 40, 30, fixtures::kRed);
        if (!c.tags.empty())
            fixtures::SetExif(path, c.tags);
        auto image = LoadedImage(path);
        DATE date = -1;
        EXPECT_EQ(image->get_DatePictureTaken(&date), c.status) << c.what;
        EXPECT_DOUBLE_EQ(date, c.date) << c.what;
    }
}

TEST_F(ImageObjectTest, FileTimesAreUtcWhateverTheTimeZone) {
    const std::string path = dir.File("noon.jpg");
    fixtures::WritePicture(path, Kind::Jpeg, 40, 30, fixtures::kRed);
    DATE noon = 0;
    ASSERT_EQ(DateFromParts(2020, 6, 1, 12, 0, 0, &noon), S_OK);
    // The first entry is the access time, the second the modification time; both are set to noon
    // UTC.
    const timespec times[2] = {{UnixTimeFromDate(noon), 0}, {UnixTimeFromDate(noon), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    // Zones west of UTC, east of it and UTC itself. A value in local time would be off by 4 hours
    // for New York in June, or 0.167 days, far more than the tolerance of 1e-6 days (under 0.1
    // seconds).
    for (const char* zone : {"America/New_York", "Asia/Tokyo", "UTC"}) {
        setenv("TZ", zone, 1);
        tzset();
        auto image = LoadedImage(path);
        DATE modified = 0, created = 0;
        EXPECT_EQ(image->get_FileModificationTime(&modified), S_OK);
        EXPECT_NEAR(modified, noon, 1e-6) << zone;
        EXPECT_EQ(image->get_FileCreationTime(&created), S_OK);
        // utimensat cannot set a creation time, so no exact value can be expected.
        EXPECT_GT(created, 0);
    }
    // The zone belongs to the whole process. It is removed again and tzset makes the C library
    // notice, so later tests do not run in the last zone.
    unsetenv("TZ");
    tzset();
}

TEST_F(ImageObjectTest, OriginalPathNameRenamesButKeepsTheType) {
    const std::string path = dir.File("copy-1234.png");
    fixtures::WritePicture(path, Kind::Png, 40, 30, fixtures::kRed);
    auto image = LoadedImage(path);
    // This path need not exist: it supplies just the display name. The type still comes from the
    // PNG that is loaded, although the name ends in JPG.
    EXPECT_EQ(image->put_OriginalPathName("/media/card/DCIM/IMG_0001.JPG"), S_OK);
    std::string text;
    EXPECT_EQ(image->get_DisplayName(&text), S_OK);
    EXPECT_EQ(text, "IMG_0001.JPG");
    EXPECT_EQ(image->get_DisplayType(&text), S_OK);
    EXPECT_EQ(text, "image/png");
    EXPECT_EQ(image->get_OriginalPathName(&text), S_OK);
    EXPECT_EQ(text, "/media/card/DCIM/IMG_0001.JPG");

    // The original path survives a new picture.
    EXPECT_EQ(image->put_PathName(path), S_OK);
    EXPECT_EQ(image->get_OriginalPathName(&text), S_OK);
    EXPECT_EQ(text, "/media/card/DCIM/IMG_0001.JPG");
}

TEST_F(ImageObjectTest, LastObjectEndsTheImagingSession) {
    // The test program's own copy of the object (the module's copy keeps its
    // own count), with the test environment's session counted as well.
    const int before = ImagingSession::LiveObjects();
    const int sessions = ImagingSession::SessionsStarted();
    {
        // The inner block destroys both objects before the count is checked again.
        auto first = MakeObject<CLumetraImage>();
        auto second = MakeObject<CLumetraImage>();
        EXPECT_EQ(ImagingSession::LiveObjects(), before + 2);
    }
    EXPECT_EQ(ImagingSession::LiveObjects(), before);

    // Without the environment's count the last object ends the session and
    // the next one begins a new one that works.
    ImagingSession::Release();
    // An ASSERT, because with any holder left the session would not end and the checks below would
    // mean nothing.
    ASSERT_EQ(ImagingSession::LiveObjects(), 0);
    {
        auto again = MakeObject<CLumetraImage>();
        // One more start than before shows that the old session really ended and was not just
        // carried on.
        EXPECT_EQ(ImagingSession::SessionsStarted(), sessions + 1);
        const std::string path = dir.File("again.jpg");
        fixtures::WritePicture(path, Kind::Jpeg, 40, 30, fixtures::kRed);
        EXPECT_EQ(again->put_PathName(path), S_OK);
    }
    EXPECT_EQ(ImagingSession::LiveObjects(), 0);
    // Takes back the count released above, so that the test environment's own release at the end
    // and tests that run later find the session as they expect it.
    ASSERT_TRUE(ImagingSession::Acquire());
}
