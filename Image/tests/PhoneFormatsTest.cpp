// The formats of today's phones and cameras (HEIC, AVIF, WebP, JPEG XL) are
// read like JPEG: recognised by content, sized upright, their camera data
// kept, their colours turned into sRGB, and printed as a baseline sRGB JPEG.
#include "TestSupport.h"

#include "lumetra/Date.h"
#include "lumetra/image/PictureKinds.h"

#include <map>
#include <vips/vips.h>

using namespace testsupport;
using fixtures::Kind;

namespace {

// One row of the suite: kind tells the fixtures what to write, while sniffed and mime are what the
// library must answer. HEIC is reported as image/heif.
struct PhoneKind {
    Kind kind;
    const char* name;
    const char* extension;
    const char* mime;
    PictureKind sniffed;
};

const PhoneKind kPhoneKinds[] = {
    {Kind::Heic, "Heic", "heic", "image/heif", PictureKind::Heif},
    {Kind::Avif, "Avif", "avif", "image/avif", PictureKind::Avif},
    {Kind::WebP, "WebP", "webp", "image/webp", PictureKind::WebP},
    {Kind::Jxl, "Jxl", "jxl", "image/jxl", PictureKind::Jxl},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PhoneKind; without it a failing case is printed as raw bytes.
void PrintTo(const PhoneKind& kind, std::ostream* out) {
    *out << kind.name;
}

class PhoneFormatsTest : public ::testing::TestWithParam<PhoneKind> {
protected:
    fixtures::TempDir dir;

    std::string Name(const std::string& stem) const {
        return dir.File(stem + "." + GetParam().extension);
    }
};

// The frame markers of a JPEG: baseline (SOF0) or anything else.
bool IsBaselineJpeg(const std::vector<std::uint8_t>& bytes) {
    bool baseline = false;
    // Starts after the two-byte start-of-image marker; the bound on i + 1 keeps the marker byte
    // inside the vector, so an empty or tiny file simply gives false.
    for (std::size_t i = 2; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF)
            continue;
        const std::uint8_t marker = bytes[i + 1];
        // FF C0 is the baseline frame header. The rest of C1 to CF are other frame types, such as
        // FF C2 for progressive, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning), which share the range without being frame headers.
        if (marker == 0xC0)
            baseline = true;
        else if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                 marker != 0xCC)
            return false;
        if (marker == 0xDA) // start of scan: the frame header came before
            break;
    }
    return baseline;
}

// The defaults stand for a file that could not be read, so a caller's checks on size, format or
// baseline fail after an early return.
struct PrintFile {
    int width = 0;
    int height = 0;
    int bands = 0;
    VipsBandFormat format = VIPS_FORMAT_NOTSET;
    fixtures::Colour centre;
    bool baseline = false;
};

// Fits the picture whole onto a canvas of its own size and reads back the
// JPEG written.
PrintFile Print(ILumetraImage* image, const std::string& target) {
    PrintFile out;
    ULONG width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    RECT canvas{0, 0, LONG(width), LONG(height)};
    EXPECT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 0), S_OK);
    EXPECT_EQ(image->SaveAsJpeg(target, 90), S_OK);
    VipsImage* loaded = nullptr;
    // The JPEG loader is called by name so that a file in another format counts as a failure. The
    // error text is cleared so that it does not show up in a later libvips message.
    if (vips_jpegload(target.c_str(), &loaded, nullptr) != 0) {
        ADD_FAILURE() << vips_error_buffer();
        vips_error_clear();
        return out;
    }
    out.width = loaded->Xsize;
    out.height = loaded->Ysize;
    out.bands = loaded->Bands;
    out.format = loaded->BandFmt;
    double* values = nullptr;
    int count = 0;
    if (vips_getpoint(loaded, &values, &count, loaded->Xsize / 2, loaded->Ysize / 2, nullptr) ==
            0 &&
        count >= 3)
        out.centre = fixtures::Colour{int(values[0] + 0.5), int(values[1] + 0.5),
                                      int(values[2] + 0.5)};
    // g_free accepts null, so this also holds when the pixel could not be read; centre then keeps
    // its default.
    g_free(values);
    g_object_unref(loaded);
    out.baseline = IsBaselineJpeg(fixtures::ReadBytes(target));
    return out;
}

// Coordinates count from the corner of the square box, border included, not from the picture. The
// pixel is copied out before the bitmap is released, since its bits belong to the bitmap.
fixtures::Colour ThumbnailPixel(ILumetraImage* image, int side, int x, int y) {
    HBITMAP bitmap = nullptr;
    LONG w = 0, h = 0;
    EXPECT_EQ(image->GetThumbnailImage(side, side, 0xFFFFFF, 1, &bitmap, &w, &h), S_OK);
    if (!bitmap)
        return {};
    fixtures::Colour c = PixelOf(bitmap, x, y);
    bitmap->Release();
    return c;
}

} // namespace

TEST_P(PhoneFormatsTest, IsRecognisedByContentWhateverItsName) {
    const std::string path = Name("photo");
    fixtures::WriteTwoColourPicture(path, GetParam().kind, 300, 200, fixtures::kRed,
                                    fixtures::kBlue, false);
    EXPECT_EQ(SniffPictureFile(path), GetParam().sniffed);
    EXPECT_TRUE(IsAcceptedPictureFile(path));

    // Phones and messengers rename files; the content decides.
    for (const std::string name : {"renamed.jpg", "IMG_0001", "export.png"}) {
        // The copies have a wrong extension or none; the reported type must still be that of the
        // content, so a WebP called renamed.jpg answers image/webp.
        const std::string renamed = dir.File(name);
        std::filesystem::copy_file(path, renamed);
        EXPECT_TRUE(IsAcceptedPictureFile(renamed)) << name;
        auto image = LoadedImage(renamed);
        ULONG width = 0, height = 0;
        image->get_Width(&width);
        image->get_Height(&height);
        EXPECT_EQ(width, 300u) << name;
        EXPECT_EQ(height, 200u) << name;
        std::string type;
        image->get_DisplayType(&type);
        EXPECT_EQ(type, GetParam().mime) << name;
    }
}

TEST_P(PhoneFormatsTest, ThumbnailAndPrintFileShowThePicture) {
    const std::string path = Name("photo");
    fixtures::WriteTwoColourPicture(path, GetParam().kind, 300, 200, fixtures::kRed,
                                    fixtures::kBlue, false);
    auto image = LoadedImage(path);
    // 300 x 200 in a 60 x 60 box: 60 x 40 at y = 10.
    EXPECT_TRUE(Near(ThumbnailPixel(image.Get(), 60, 30, 14), fixtures::kRed));
    EXPECT_TRUE(Near(ThumbnailPixel(image.Get(), 60, 30, 46), fixtures::kBlue));

    PrintFile print = Print(image.Get(), dir.File("print.jpg"));
    EXPECT_EQ(print.width, 300);
    EXPECT_EQ(print.height, 200);
    EXPECT_EQ(print.bands, 3);
    EXPECT_EQ(print.format, VIPS_FORMAT_UCHAR);
    EXPECT_TRUE(print.baseline);
}

TEST_P(PhoneFormatsTest, CameraDataFeedsTheItemAndThePrintFile) {
    const std::string jpeg = dir.File("camera.jpg");
    fixtures::WriteTwoColourPicture(jpeg, Kind::Jpeg, 300, 200, fixtures::kRed, fixtures::kBlue,
                                    false);
    fixtures::SetExif(jpeg, {{"Exif.Image.Model", "Pixel 9"},
                             {"Exif.Image.DateTime", "2024:05:06 07:08:09"},
                             {"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"},
                             {"Exif.Image.Orientation", "6"}});
    const std::string path = Name("camera");
    fixtures::ConvertPicture(jpeg, path, GetParam().kind);
    auto image = LoadedImage(path);

    std::string model;
    EXPECT_EQ(image->get_CameraModel(&model), S_OK);
    EXPECT_EQ(model, "Pixel 9");
    DATE taken = 0;
    EXPECT_EQ(image->get_DatePictureTaken(&taken), S_OK);
    DATE expected = 0;
    ASSERT_EQ(DateFromParts(2024, 5, 6, 7, 8, 9, &expected), S_OK);
    // A DATE counts days, so 1e-6 allows about 0.09 seconds: a time wrong by one second, about
    // 1.2e-5, fails.
    EXPECT_NEAR(taken, expected, 1e-6);

    // WebP has no orientation of its own and follows EXIF, as JPEG does.
    // HEIF and JPEG XL are turned upright by their decoders from their own
    // boxes; the EXIF tag they also carry must not turn them a second time.
    const bool followsExif = GetParam().kind == Kind::WebP;
    ULONG width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    // The pixels are stored 300 x 200. Tag 6 is a quarter turn, so WebP must report 200 x 300; for
    // the other kinds that size would mean the tag had been applied on top.
    EXPECT_EQ(width, followsExif ? 200u : 300u);
    EXPECT_EQ(height, followsExif ? 300u : 200u);

    const std::string target = dir.File("print.jpg");
    PrintFile print = Print(image.Get(), target);
    EXPECT_EQ(print.width, int(width));
    std::map<std::string, std::string> exif;
    for (auto& [key, value] : fixtures::ReadExif(target))
        exif[key] = value;
    // operator[] gives an empty string for a missing tag, so its loss shows as a failed
    // comparison. Orientation must be 1 whatever the source kind, since the print file's pixels
    // are upright already.
    EXPECT_EQ(exif["Exif.Image.Model"], "Pixel 9");
    EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"], "2024:05:06 07:08:09");
    EXPECT_EQ(exif["Exif.Image.Orientation"], "1");
}

// Damage may be noticed when the path is set or only when the pixels are read, depending on the
// decoder. Either is accepted, but each must give E_FAIL with its own text, and every call has to
// return.
TEST_P(PhoneFormatsTest, DamagedFileIsRefusedLikeABadJpeg) {
    const std::string good = Name("good");
    fixtures::WriteTwoColourPicture(good, GetParam().kind, 256, 192, fixtures::kRed,
                                    fixtures::kBlue, false);
    const auto bytes = fixtures::ReadBytes(good);

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged;
    auto cut = bytes;
    cut.resize(bytes.size() / 2);
    damaged.emplace_back("cut in half", cut);
    auto headOnly = bytes;
    // min keeps resize from growing a file shorter than 40 bytes with zeros.
    headOnly.resize(std::min<std::size_t>(bytes.size(), 40));
    damaged.emplace_back("header only", headOnly);
    auto scrambled = bytes;
    // Flips bits in every seventh byte after the first third; XOR with a nonzero value is sure to
    // change the byte, and the length stays as it was.
    for (std::size_t i = scrambled.size() / 3; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0x5A;
    damaged.emplace_back("scrambled", scrambled);
    auto zeroed = bytes;
    // The first 16 bytes stay, so the file may still be recognised although everything after them
    // is gone.
    std::fill(zeroed.begin() + 16, zeroed.end(), 0);
    damaged.emplace_back("zeroed after the signature", zeroed);

    for (const auto& [what, content] : damaged) {
        const std::string path = Name("damaged");
        fixtures::WriteBytes(path, content);
        auto image = NewImage();
        const HRESULT opened = image->put_PathName(path);
        if (Failed(opened)) {
            EXPECT_EQ(opened, E_FAIL) << what;
            EXPECT_EQ(TakeErrorText(), "Incompatible file type.") << what;
            continue;
        }
        // The header held up; the pixels must not. A damaged picture that
        // some decoder still draws in full is no fault, a crash or hang is.
        HBITMAP bitmap = nullptr;
        const HRESULT drawn = image->GetThumbnailImage(32, 32, 0, 0, &bitmap, nullptr, nullptr);
        if (Failed(drawn)) {
            EXPECT_EQ(drawn, E_FAIL) << what;
            EXPECT_EQ(TakeErrorText(), "The picture file is damaged or incomplete.") << what;
            EXPECT_EQ(bitmap, nullptr);
        } else {
            bitmap->Release();
        }
        RECT canvas{0, 0, 64, 48};
        // The fit may succeed or fail here; it only has to return. Its error is cleared so that it
        // is not taken for that of a later call on this thread.
        const HRESULT fitted = image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 0);
        if (Failed(fitted))
            ClearErrorInfo();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhoneFormatsTest, ::testing::ValuesIn(kPhoneKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourProfiles, DisplayP3BecomesSrgbInThumbnailAndPrintFile) {
    fixtures::TempDir dir;
    for (Kind kind : {Kind::Jpeg, Kind::Png, Kind::Heic, Kind::WebP}) {
        const std::string path = dir.File("p3-" + std::to_string(int(kind)));
        fixtures::WriteDisplayP3Red(path, kind, 64, 64);
        auto image = LoadedImage(path);
        // Read without its profile the picture would be (234, 51, 34).
        const fixtures::Colour shown = ThumbnailPixel(image.Get(), 16, 8, 8);
        // 12 instead of the default 40, because the unconverted colour is itself a red and a wide
        // tolerance would blur the difference.
        EXPECT_TRUE(Near(shown, fixtures::kRed, 12)) << int(kind) << " " << Describe(shown);
        PrintFile print = Print(image.Get(), dir.File("print.jpg"));
        EXPECT_TRUE(Near(print.centre, fixtures::kRed, 12))
            << int(kind) << " " << Describe(print.centre);
    }
}

TEST(ColourProfiles, DeepPicturesAreConvertedNeverRefused) {
    fixtures::TempDir dir;
    // Values between the extremes, since a wrong scaling of deep samples or a wrong tone curve
    // would move them, while 0 and the maximum could stay in place.
    const fixtures::Colour teal{30, 140, 150};
    for (Kind kind : {Kind::Png, Kind::Tiff, Kind::Heic}) {
        const std::string path = dir.File("deep-" + std::to_string(int(kind)));
        fixtures::WriteDeepPicture(path, kind, 48, 32, teal);
        auto image = LoadedImage(path);
        const fixtures::Colour shown = ThumbnailPixel(image.Get(), 24, 12, 8);
        EXPECT_TRUE(Near(shown, teal, 12)) << int(kind) << " " << Describe(shown);
        PrintFile print = Print(image.Get(), dir.File("print.jpg"));
        EXPECT_EQ(print.format, VIPS_FORMAT_UCHAR);
        EXPECT_TRUE(print.baseline);
        EXPECT_TRUE(Near(print.centre, teal, 12)) << int(kind) << " " << Describe(print.centre);
    }
}

TEST(PictureKinds, NamesAndContentDecideTogether) {
    // Letter case is ignored, and only the last path component counts: the dot in
    // /photos.heic/notes belongs to a directory, and .heic is a whole name without an extension.
    EXPECT_TRUE(HasPictureExtension("/a/IMG_0001.HEIC"));
    EXPECT_TRUE(HasPictureExtension("b.Avif"));
    EXPECT_TRUE(HasPictureExtension("c.webp"));
    EXPECT_TRUE(HasPictureExtension("d.jxl"));
    EXPECT_TRUE(HasPictureExtension("e.hif"));
    EXPECT_FALSE(HasPictureExtension("clip.mov"));
    EXPECT_FALSE(HasPictureExtension("/photos.heic/notes"));
    EXPECT_FALSE(HasPictureExtension(".heic"));

    // ISO media files share the "ftyp" box with video: only still-picture
    // brands count.
    auto ftyp = [](const char* major, const char* compatible) {
        // The box size 24 must match the content: 8 bytes of header, 4 of major brand, 4 of
        // version and two compatible brands of 4. Both arguments need at least four characters, as
        // exactly four are copied.
        std::vector<unsigned char> b = {0, 0, 0, 24, 'f', 't', 'y', 'p'};
        b.insert(b.end(), major, major + 4);
        b.insert(b.end(), {0, 0, 0, 0});
        b.insert(b.end(), "mif1", "mif1" + 4);
        b.insert(b.end(), compatible, compatible + 4);
        return b;
    };
    auto sniff = [](const std::vector<unsigned char>& b) { return SniffPictureKind(b.data(), b.size()); };
    EXPECT_EQ(sniff(ftyp("heic", "heic")), PictureKind::Heif);
    // mif1 says only that this is some HEIF still picture, so the compatible brands have to tell
    // AVIF from HEIC.
    EXPECT_EQ(sniff(ftyp("mif1", "avif")), PictureKind::Avif);
    std::vector<unsigned char> video = {0, 0, 0, 20, 'f', 't', 'y', 'p', 'q', 't', ' ', ' ',
                                        0, 0, 0, 0,  'q', 't', ' ', ' '};
    EXPECT_EQ(sniff(video), std::nullopt);
    // A WAV file opens with RIFF just as WebP does; the form type at byte 8 tells them apart.
    std::vector<unsigned char> riffWave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_EQ(sniff(riffWave), std::nullopt);
}
