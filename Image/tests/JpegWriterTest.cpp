// The print file written strip by strip against libvips' own JPEG encoder
// given the whole image, with the same metadata written afterwards: the
// files must be the same to the byte, whatever the quality (colour at full
// size from 90 on) and colour profile (a large one spans several markers
// and more than one output buffer).
#include "JpegWriter.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <vips/vips.h>

using lumetra::image::KeptMetadata;
using lumetra::image::VipsImagePtr;

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 300;

VipsImagePtr GradientImage() {
    VipsImage* t = nullptr;
    EXPECT_EQ(vips_xyz(&t, kWidth, kHeight, nullptr), 0);
    VipsImagePtr xy(t);
    double coefficients[6] = {255.0 / kWidth, 0, 0.3, 0.5, 0, 255.0 / kHeight};
    VipsImagePtr matrix(vips_image_new_matrix_from_array(2, 3, coefficients, 6));
    EXPECT_EQ(vips_recomb(xy.get(), &t, matrix.get(), nullptr), 0);
    VipsImagePtr mixed(t);
    EXPECT_EQ(vips_cast(mixed.get(), &t, VIPS_FORMAT_UCHAR, nullptr), 0);
    VipsImagePtr bytes(t);
    EXPECT_EQ(vips_copy(bytes.get(), &t, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), 0);
    return VipsImagePtr(t);
}

void PutBig(std::vector<std::uint8_t>* bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        (*bytes)[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

// A matrix/curve RGB display profile whose three tone curves have `points`
// entries each: with many, the profile needs several JPEG markers.
std::vector<std::uint8_t> RgbProfile(std::uint32_t points) {
    const char* const kTags[] = {"rXYZ", "gXYZ", "bXYZ", "wtpt", "rTRC", "gTRC", "bTRC"};
    const std::uint32_t xyz[4][3] = {{0x6FA2, 0x38F5, 0x0390},
                                     {0x6299, 0xB785, 0x18DA},
                                     {0x24A0, 0x0F84, 0xB6CF},
                                     {0xF351, 0x10000, 0x116CC}};
    const std::size_t tableEnd = 128 + 4 + 7 * 12;
    const std::size_t curveBytes = (12 + 2 * std::size_t{points} + 3) / 4 * 4;
    std::vector<std::uint8_t> icc(tableEnd + 4 * 20 + 3 * curveBytes, 0);
    PutBig(&icc, 0, static_cast<std::uint32_t>(icc.size()), 4);
    PutBig(&icc, 8, 0x02100000, 4); // version 2.1
    std::memcpy(&icc[12], "mntrRGB XYZ ", 12);
    std::memcpy(&icc[36], "acsp", 4);
    PutBig(&icc, 68, 0xF6D6, 4); // D50 illuminant
    PutBig(&icc, 72, 0x10000, 4);
    PutBig(&icc, 76, 0xD32D, 4);
    PutBig(&icc, 128, 7, 4);
    std::size_t data = tableEnd;
    for (int tag = 0; tag < 7; ++tag) {
        const std::size_t entry = 132 + static_cast<std::size_t>(tag) * 12;
        const std::size_t size = tag < 4 ? 20 : 12 + 2 * std::size_t{points};
        std::memcpy(&icc[entry], kTags[tag], 4);
        PutBig(&icc, entry + 4, static_cast<std::uint32_t>(data), 4);
        PutBig(&icc, entry + 8, static_cast<std::uint32_t>(size), 4);
        if (tag < 4) {
            std::memcpy(&icc[data], "XYZ ", 4);
            for (int c = 0; c < 3; ++c)
                PutBig(&icc, data + 8 + 4 * static_cast<std::size_t>(c), xyz[tag][c], 4);
            data += 20;
        } else {
            std::memcpy(&icc[data], "curv", 4);
            PutBig(&icc, data + 8, points, 4);
            for (std::uint32_t i = 0; i < points; ++i)
                PutBig(&icc, data + 12 + 2 * std::size_t{i}, 65535 * i / (points - 1), 2);
            data += curveBytes;
        }
    }
    return icc;
}

std::vector<std::uint8_t> LibvipsFile(VipsImage* image, int quality, unsigned dpi,
                                      const KeptMetadata& items) {
    void* buffer = nullptr;
    std::size_t length = 0;
    EXPECT_EQ(vips_jpegsave_buffer(image, &buffer, &length, "Q", std::max(quality, 1), nullptr), 0);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> jpeg(bytes, bytes + length);
    g_free(buffer);
    EXPECT_TRUE(lumetra::image::WriteJpegMetadata(&jpeg, items, dpi, dpi));
    return jpeg;
}

KeptMetadata CameraItems() {
    const std::string model = "Bench Camera 24";
    lumetra::image::MetadataItem item;
    item.tag = lumetra::image::kTagModel;
    item.type = lumetra::image::kTypeAscii;
    item.count = static_cast<std::uint32_t>(model.size() + 1);
    item.value.assign(model.begin(), model.end());
    item.value.push_back(0);
    return {item};
}

// How many colour profile markers a JPEG holds.
std::size_t ProfileMarkers(const std::vector<std::uint8_t>& jpeg) {
    const std::string text(jpeg.begin(), jpeg.end());
    std::size_t count = 0;
    for (std::size_t at = text.find("ICC_PROFILE"); at != std::string::npos;
         at = text.find("ICC_PROFILE", at + 1))
        ++count;
    return count;
}

} // namespace

TEST(JpegWriterTest, FileIsLibvipsEncodingOfTheWholeImage) {
    fixtures::TempDir dir;
    const KeptMetadata items = CameraItems();
    // No profile, a small one, and one of six markers, more than libjpeg's
    // first output buffers hold.
    for (std::uint32_t points : {0u, 256u, 60000u}) {
        VipsImagePtr image = GradientImage();
        std::size_t markers = 0;
        if (points > 0) {
            const std::vector<std::uint8_t> icc = RgbProfile(points);
            vips_image_set_blob_copy(image.get(), VIPS_META_ICC_NAME, icc.data(), icc.size());
            markers = (icc.size() + 65518) / 65519;
        }
        for (int quality : {0, 84, 89, 90, 100}) {
            SCOPED_TRACE("profile curves of " + std::to_string(points) + ", quality " +
                         std::to_string(quality));
            const std::string path = dir.File("print.jpg");
            ASSERT_EQ(
                lumetra::image::WriteJpegFile(image.get(), quality, 254, 254, items, {}, path),
                lumetra::image::SaveStatus::Ok);
            const std::vector<std::uint8_t> written = fixtures::ReadBytes(path);
            EXPECT_EQ(ProfileMarkers(written), markers);
            EXPECT_TRUE(written == LibvipsFile(image.get(), quality, 254, items));
        }
    }
}

TEST(JpegWriterTest, AFailedPullLeavesNoFile) {
    // A pipeline failing part-way, as a damaged picture does, and an abort.
    fixtures::TempDir dir;
    const std::string path = dir.File("print.jpg");
    fixtures::WriteBytes(path, std::vector<std::uint8_t>(1000, 0xAB));
    VipsImagePtr image = GradientImage();
    int strips = 0;
    lumetra::image::AbortCheck abort = [&strips] { return ++strips > 3; };
    EXPECT_EQ(lumetra::image::WriteJpegFile(image.get(), 85, 300, 300, {}, abort, path),
              lumetra::image::SaveStatus::Aborted);
    EXPECT_FALSE(std::filesystem::exists(path));

    VipsImage* t = nullptr;
    ASSERT_EQ(vips_cast(image.get(), &t, VIPS_FORMAT_FLOAT, nullptr), 0);
    VipsImagePtr wrongFormat(t);
    EXPECT_EQ(lumetra::image::WriteJpegFile(wrongFormat.get(), 85, 300, 300, {}, {}, path),
              lumetra::image::SaveStatus::PixelsFailed);
    EXPECT_EQ(lumetra::image::WriteJpegFile(image.get(), 85, 300, 300, {}, {},
                                            dir.File("no-such-folder/print.jpg")),
              lumetra::image::SaveStatus::FileFailed);
}
