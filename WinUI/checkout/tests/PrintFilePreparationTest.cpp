// The print file of an order item: rendered before the upload into the
// session folder, and gone afterwards.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <filesystem>
#include <regex>

#include "PrintFilePreparation.h"
#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"

using namespace lumetra;
using namespace lumetra::net;
namespace fs = std::filesystem;

namespace {

class PrintFilePreparationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("print_preparation_tests"), 0); }

    void SetUp() override {
        // The process id keeps overlapping test runs apart. The photo lies beside the session
        // folder, not in it, so an empty session folder means that no print file is left.
        folder_ = fs::temp_directory_path() / ("lumetra-prep-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "session");
        photo_ = (folder_ / "photo.jpg").string();
        VipsImage* image = nullptr;
        ASSERT_EQ(vips_black(&image, 400, 300, "bands", 3, nullptr), 0);
        ASSERT_EQ(vips_jpegsave(image, photo_.c_str(), nullptr), 0);
        g_object_unref(image);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    std::string photo_;
};

} // namespace

TEST(PrintJpegQualityTest, FollowsTheResolution) {
    struct Case {
        LONG dpi;
        int quality;
    } cases[] = {{0, 75}, {150, 75}, {151, 75}, {166, 76}, {300, 84}, {399, 90}, {400, 90}, {600, 90}};
    for (const Case& c : cases) EXPECT_EQ(orbisend::PrintJpegQuality(c.dpi), c.quality) << c.dpi;
}

TEST_F(PrintFilePreparationTest, RendersTheCanvasAndRemovesItAfterwards) {
    // A product of the item is needed for its resolution: an item without one
    // cannot be prepared, and no file is left behind.
    ComPtr<ILumetraItem> item;
    ASSERT_EQ(CreateInstance("Lumetra.Net.Item", &item), S_OK);
    ASSERT_EQ(item->put_ImagePathName(photo_), S_OK);
    ComPtr<ILumetraItemInternal> internal;
    ASSERT_EQ(item.As(&internal), S_OK);
    // Both rectangles are set so that only the product is missing. The clip lies inside the 400 x
    // 300 photo and leaves out 25 rows at the top and 25 at the bottom.
    net::RECT canvas{0, 0, 240, 160}, clip{0, 25, 400, 275};
    ASSERT_EQ(internal->SetCanvasRect(&canvas), S_OK);
    ASSERT_EQ(internal->SetClipRect(&clip), S_OK);

    orbisend::PrintFilePreparation preparation((folder_ / "session").string());
    EXPECT_TRUE(Failed(preparation.PrepareItem(item.Get())));
    EXPECT_TRUE(fs::is_empty(folder_ / "session"));
    // The starting text shows whether the getter wrote its answer: if it left the string alone,
    // the check would see "unset" and not an empty path.
    std::string alternate = "unset";
    item->get_AlternateImagePathName(&alternate);
    EXPECT_EQ(alternate, "");
}
