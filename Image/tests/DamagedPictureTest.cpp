// A damaged picture is refused whatever the number of libvips' threads: a
// file cut short by a pulled card, a tail the card never wrote (zeros) or
// overwritten with noise. With many threads, libvips 8.14 may lose a
// decoder's failure and pass the rows it could not decode as black; these
// cases set the thread count themselves so that the machine's core count
// does not decide what is tested.
#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <vector>
#include <vips/vips.h>

using namespace testsupport;
using fixtures::Kind;

namespace {

constexpr int kPictureWidth = 1200;
constexpr int kPictureHeight = 800;
constexpr int kThreadCounts[] = {1, 4, 16, 64};

// Sets libvips' thread count for the scope of a case.
class VipsThreads {
public:
    explicit VipsThreads(int count) : saved_(vips_concurrency_get()) {
        vips_concurrency_set(count);
    }
    ~VipsThreads() { vips_concurrency_set(saved_); }
    VipsThreads(const VipsThreads&) = delete;
    VipsThreads& operator=(const VipsThreads&) = delete;

private:
    int saved_;
};

enum class Damage { Cut, Zeroed, Scrambled };

const char* NameOf(Damage damage) {
    switch (damage) {
    case Damage::Cut:
        return "cut";
    case Damage::Zeroed:
        return "zeroed";
    case Damage::Scrambled:
        return "scrambled";
    }
    return "";
}

// The headers stay whole (the first 40 % of the file is kept), so the path
// may be accepted and the damage is met only by decoding.
void Apply(Damage damage, std::vector<std::uint8_t>* bytes) {
    const std::size_t kept = bytes->size() * 4 / 10;
    switch (damage) {
    case Damage::Cut:
        bytes->resize(kept);
        break;
    case Damage::Zeroed:
        std::fill(bytes->begin() + static_cast<std::ptrdiff_t>(kept), bytes->end(), 0);
        break;
    case Damage::Scrambled: {
        std::uint32_t state = 0x2545F491;
        for (std::size_t i = kept; i < bytes->size(); ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            (*bytes)[i] = static_cast<std::uint8_t>(state);
        }
        break;
    }
    }
}

struct Case {
    Kind kind;
    const char* extension;
    std::vector<Damage> damages;
};

// The damage each decoder can tell. Zeros and noise are valid pixels of an
// uncompressed BMP or TIFF. libjpeg takes noise in the coded data for a
// corrupt segment, a warning that cameras' harmless stray bytes share, and
// fills the rest in; the HEVC decoder decodes zeros and noise, and the AV1
// decoder zeros, into pictures without a word.
const Case kCases[] = {
    {Kind::Jpeg, "jpg", {Damage::Cut, Damage::Zeroed}},
    {Kind::Png, "png", {Damage::Cut, Damage::Zeroed, Damage::Scrambled}},
    {Kind::Tiff, "tif", {Damage::Cut}},
    {Kind::Bmp, "bmp", {Damage::Cut}},
    {Kind::Heic, "heic", {Damage::Cut}},
    {Kind::Avif, "avif", {Damage::Cut, Damage::Scrambled}},
    {Kind::WebP, "webp", {Damage::Cut, Damage::Zeroed, Damage::Scrambled}},
    {Kind::Jxl, "jxl", {Damage::Cut, Damage::Zeroed, Damage::Scrambled}},
};

struct Box {
    LONG width, height;
};
// The work area's thumbnail, the headless client's check and the folder
// browser's icon; print canvases small and large.
constexpr Box kThumbnails[] = {{160, 160}, {32, 32}, {96, 96}};
constexpr Box kCanvases[] = {{60, 40}, {150, 100}, {300, 200}, {1800, 1200}};

constexpr char kDamaged[] = "The picture file is damaged or incomplete.";

// Every drawing of an accepted damaged picture fails with the damage
// message and hands out nothing. A canvas is drawn from the file as its
// print file is written (or its thumbnail drawn), so that is where the
// damage is met; a print file cut short is not left behind.
void ExpectEveryDrawingFails(ILumetraImage* image, const std::string& target) {
    for (const Box& box : kThumbnails) {
        SCOPED_TRACE("thumbnail " + std::to_string(box.width));
        HBITMAP raw = nullptr;
        LONG realWidth = -1, realHeight = -1;
        EXPECT_EQ(image->GetThumbnailImage(box.width, box.height, 0xFFFFFF, 1, &raw, &realWidth,
                                           &realHeight),
                  E_FAIL);
        EXPECT_EQ(TakeErrorText(), kDamaged);
        EXPECT_EQ(raw, nullptr);
        if (raw)
            raw->Release();
    }
    for (const Box& box : kCanvases) {
        SCOPED_TRACE("canvas " + std::to_string(box.width) + "x" + std::to_string(box.height));
        RECT canvas{0, 0, box.width, box.height};
        ASSERT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), S_OK);
        EXPECT_EQ(image->SaveAsJpeg(target, 85), E_FAIL);
        EXPECT_EQ(TakeErrorText(), kDamaged);
        EXPECT_FALSE(std::filesystem::exists(target));
        HBITMAP raw = nullptr;
        EXPECT_EQ(image->GetThumbnailImage(96, 96, 0xFFFFFF, 1, &raw, nullptr, nullptr), E_FAIL);
        EXPECT_EQ(TakeErrorText(), kDamaged);
        if (raw)
            raw->Release();
    }
}

} // namespace

TEST(DamagedPictureTest, EveryKindOfDamageIsRefusedAtEveryThreadCount) {
    fixtures::TempDir dir;
    for (const Case& c : kCases) {
        const std::string whole = dir.File(std::string("whole.") + c.extension);
        fixtures::WriteGradientPicture(whole, c.kind, kPictureWidth, kPictureHeight);
        for (Damage damage : c.damages) {
            const std::string path = dir.File(std::string(NameOf(damage)) + "." + c.extension);
            auto bytes = fixtures::ReadBytes(whole);
            Apply(damage, &bytes);
            fixtures::WriteBytes(path, bytes);
            for (int threads : kThreadCounts) {
                SCOPED_TRACE(path + " at " + std::to_string(threads) + " threads");
                VipsThreads scope(threads);
                auto image = NewImage();
                const HRESULT opened = image->put_PathName(path);
                if (opened != S_OK) {
                    // Refused at once: the file cannot even be described.
                    EXPECT_EQ(opened, E_FAIL);
                    EXPECT_EQ(TakeErrorText(), "Incompatible file type.");
                    continue;
                }
                ExpectEveryDrawingFails(image.Get(), dir.File("print.jpg"));
            }
        }
    }
}

TEST(DamagedPictureTest, AWholePictureStillDrawsAtEveryThreadCount) {
    // The same pictures undamaged: the thread count changes nothing else.
    fixtures::TempDir dir;
    for (const Case& c : kCases) {
        const std::string path = dir.File(std::string("whole.") + c.extension);
        fixtures::WriteGradientPicture(path, c.kind, kPictureWidth, kPictureHeight);
        for (int threads : kThreadCounts) {
            SCOPED_TRACE(path + " at " + std::to_string(threads) + " threads");
            VipsThreads scope(threads);
            auto image = LoadedImage(path);
            HBITMAP raw = nullptr;
            LONG realWidth = 0, realHeight = 0;
            ASSERT_EQ(
                image->GetThumbnailImage(160, 160, 0xFFFFFF, 1, &raw, &realWidth, &realHeight),
                S_OK);
            auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
            // The middle of the bottom row: half red, full blue, never black.
            const fixtures::Colour bottom = PixelOf(bitmap.Get(), 80, 26 + realHeight - 3);
            EXPECT_TRUE(Near(bottom, fixtures::Colour{128, 191, 250}, 40)) << Describe(bottom);
            RECT canvas{0, 0, 300, 200};
            EXPECT_EQ(image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1), S_OK);
            EXPECT_EQ(image->SaveAsJpeg(dir.File("print.jpg"), 85), S_OK);
        }
    }
}
