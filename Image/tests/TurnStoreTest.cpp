// A picture turned through a temporary file is the picture turned in
// memory, for every orientation and a size that is not a whole number of
// tiles; a failing picture fails the store as it fails in memory.
#include "TurnStore.h"

#include "Fixtures.h"
#include "Orientation.h"
#include "PictureFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vips/vips.h>

using namespace lumetra::image;

namespace {

// Every pixel tells where it is: red is x, green is y.
VipsImagePtr PositionImage(int width, int height) {
    VipsImage* t = nullptr;
    EXPECT_EQ(vips_xyz(&t, width, height, nullptr), 0);
    VipsImagePtr xy(t);
    EXPECT_EQ(vips_bandjoin_const1(xy.get(), &t, 77, nullptr), 0);
    VipsImagePtr three(t);
    EXPECT_EQ(vips_cast(three.get(), &t, VIPS_FORMAT_UCHAR, nullptr), 0);
    return VipsImagePtr(t);
}

std::vector<std::uint8_t> Pixels(VipsImage* image) {
    std::size_t size = 0;
    auto* bytes = static_cast<std::uint8_t*>(vips_image_write_to_memory(image, &size));
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    g_free(bytes);
    return copy;
}

} // namespace

TEST(TurnStoreTest, TurnsAsInMemoryForEveryOrientation) {
    VipsImagePtr picture = PositionImage(150, 97);
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        VipsImagePtr inMemory;
        ASSERT_EQ(TurnUpright(picture.get(), orientation, {}, &inMemory), RenderStatus::Ok);
        auto store = TurnStore::Create(picture.get());
        ASSERT_TRUE(store);
        ASSERT_EQ(store->Fill(picture.get(), {}), RenderStatus::Ok);
        VipsImagePtr throughFile;
        ASSERT_TRUE(TurnStore::Turned(std::move(store), orientation, &throughFile));
        EXPECT_EQ(throughFile->Xsize, inMemory->Xsize);
        EXPECT_EQ(throughFile->Ysize, inMemory->Ysize);
        EXPECT_TRUE(Pixels(throughFile.get()) == Pixels(inMemory.get()));
    }
}

TEST(TurnStoreTest, AbortAndFailureOfThePictureEndTheFill) {
    VipsImagePtr picture = PositionImage(150, 300);
    auto store = TurnStore::Create(picture.get());
    ASSERT_TRUE(store);
    int asked = 0;
    EXPECT_EQ(store->Fill(picture.get(), [&asked] { return ++asked > 2; }), RenderStatus::Aborted);

    // A JPEG cut short: its decoder fails part-way.
    fixtures::TempDir dir;
    const std::string path = dir.File("cut.jpg");
    fixtures::WriteGradientPicture(path, fixtures::Kind::Jpeg, 600, 400);
    auto bytes = fixtures::ReadBytes(path);
    bytes.resize(bytes.size() / 2);
    fixtures::WriteBytes(path, bytes);
    VipsImagePtr cut;
    ASSERT_EQ(OpenPicture(path, PictureFormat::Jpeg, 1, &cut), OpenStatus::Ok);
    auto cutStore = TurnStore::Create(cut.get());
    ASSERT_TRUE(cutStore);
    EXPECT_EQ(cutStore->Fill(cut.get(), {}), RenderStatus::Failed);
}
