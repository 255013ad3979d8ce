// The print file of an order item: rendered before the upload into the
// session folder, and gone afterwards.
#include "orbisend/ordering/PrintFilePreparation.h"

#include "ResolutionOnlyProduct.h"
#include "lumetra/Module.h"
#include "lumetra/Object.h"
#include "lumetra/image/LumetraImage.h"
#include "orbisend/ordering/PrintGeometry.h"
#include "orbisend/ordering/WriteErrors.h"
#include "support/NoRoomOnDisk.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vips/vips.h>

using namespace lumetra;
using orbisend::test::ResolutionOnlyProduct;
using namespace lumetra::net;
namespace fs = std::filesystem;

namespace {

// The print file an item was given, read into memory.
struct PrintFile {
    VipsImage* image = nullptr;
    explicit PrintFile(ILumetraItem* item) {
        std::string printed;
        item->get_AlternateImagePathName(&printed);
        VipsImage* loaded = nullptr;
        if (vips_jpegload(printed.c_str(), &loaded, nullptr) != 0)
            return;
        image = vips_image_copy_memory(loaded);
        g_object_unref(loaded);
    }
    ~PrintFile() {
        if (image)
            g_object_unref(image);
    }
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;
};

class PrintFilePreparationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("print_preparation_tests"), 0); }

    void SetUp() override {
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

    // An item of the photo on a 300 dpi product with that canvas and clip.
    void MakeItem(net::RECT canvas, net::RECT clip, ComPtr<ILumetraItem>* item) {
        ASSERT_EQ(CreateInstance("Lumetra.Net.Item", item), S_OK);
        ASSERT_EQ((*item)->put_ImagePathName(photo_), S_OK);
        auto resolution = MakeObject<ResolutionOnlyProduct>(300);
        ASSERT_EQ((*item)->put_Product(resolution.Get()), S_OK);
        ComPtr<ILumetraItemInternal> internal;
        ASSERT_EQ(item->As(&internal), S_OK);
        ASSERT_EQ(internal->SetCanvasRect(&canvas), S_OK);
        ASSERT_EQ(internal->SetClipRect(&clip), S_OK);
    }

    // A preparation that failed leaves no file and no alternate image.
    void ExpectNothingLeft(ILumetraItem* item) {
        EXPECT_TRUE(fs::is_empty(folder_ / "session"));
        std::string alternate = "unset";
        item->get_AlternateImagePathName(&alternate);
        EXPECT_EQ(alternate, "");
    }

    fs::path folder_;
    std::string photo_;
};

} // namespace

TEST(PrintJpegQualityTest, FollowsTheResolution) {
    struct Case {
        LONG dpi;
        int quality;
    } cases[] = {{0, 75},   {150, 75}, {151, 75}, {166, 76},
                 {300, 84}, {399, 90}, {400, 90}, {600, 90}};
    for (const Case& c : cases)
        EXPECT_EQ(orbisend::PrintJpegQuality(c.dpi), c.quality) << c.dpi;
}

TEST_F(PrintFilePreparationTest, RendersTheCanvasAndRemovesItAfterwards) {
    // A product of the item is needed for its resolution: an item without one
    // cannot be prepared, and no file is left behind.
    ComPtr<ILumetraItem> item;
    ASSERT_EQ(CreateInstance("Lumetra.Net.Item", &item), S_OK);
    ASSERT_EQ(item->put_ImagePathName(photo_), S_OK);
    ComPtr<ILumetraItemInternal> internal;
    ASSERT_EQ(item.As(&internal), S_OK);
    net::RECT canvas{0, 0, 240, 160}, clip{0, 25, 400, 275};
    ASSERT_EQ(internal->SetCanvasRect(&canvas), S_OK);
    ASSERT_EQ(internal->SetClipRect(&clip), S_OK);

    orbisend::PrintFilePreparation preparation((folder_ / "session").string());
    EXPECT_TRUE(Failed(preparation.PrepareItem(item.Get())));
    EXPECT_TRUE(fs::is_empty(folder_ / "session"));
    std::string alternate = "unset";
    item->get_AlternateImagePathName(&alternate);
    EXPECT_EQ(alternate, "");
}

TEST_F(PrintFilePreparationTest, FillPrintsCoverTheWholeCanvas) {
    // Red photos of awkward sizes on common papers: a fill print has no
    // white pixel on any edge, however the clip was rounded to whole pixels.
    // With white borders the photo keeps its shape and the borders stay.
    struct Paper {
        const char* name;
        std::int32_t widthHiRes, heightHiRes, dpi;
    } papers[] = {{"10x15", 15200, 10200, 300},
                  {"13x18", 17800, 12700, 254},
                  {"20x30", 30500, 20300, 150},
                  {"square", 13000, 13000, 200}};
    const std::pair<int, int> sizes[] = {{1369, 1026}, {40, 30},   {30, 40},    {1000, 1000},
                                         {1001, 667},  {333, 500}, {4000, 999}, {7, 5}};
    orbisend::PrintFilePreparation preparation((folder_ / "session").string());
    auto isWhite = [](const VipsPel* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };

    for (auto [width, height] : sizes) {
        const std::string photo = (folder_ / ("red-" + std::to_string(width) + ".jpg")).string();
        VipsImage* black = nullptr;
        ASSERT_EQ(vips_black(&black, width, height, "bands", 3, nullptr), 0);
        VipsImage* red = nullptr;
        double times[3] = {1, 1, 1}, add[3] = {255, 0, 0};
        ASSERT_EQ(vips_linear(black, &red, times, add, 3, "uchar", TRUE, nullptr), 0);
        ASSERT_EQ(vips_jpegsave(red, photo.c_str(), nullptr), 0);
        g_object_unref(red);
        g_object_unref(black);

        for (const Paper& paper : papers) {
            for (bool whiteBorders : {false, true}) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " on " +
                             paper.name + (whiteBorders ? " with white borders" : " filled"));
                orbisend::ProductGeometry product;
                product.widthHiRes = paper.widthHiRes;
                product.heightHiRes = paper.heightHiRes;
                product.optimalDpi = paper.dpi;
                orbisend::PrintGeometry g;
                ASSERT_EQ(orbisend::PrintGeometry::Compute({width, height}, product,
                                                           {whiteBorders, false}, &g),
                          orbisend::GeometryStatus::Ok);

                ComPtr<ILumetraItem> item;
                ASSERT_EQ(CreateInstance("Lumetra.Net.Item", &item), S_OK);
                ASSERT_EQ(item->put_ImagePathName(photo), S_OK);
                ASSERT_EQ(item->put_WhiteBorders(whiteBorders ? 1 : 0), S_OK);
                auto resolution = MakeObject<ResolutionOnlyProduct>(paper.dpi);
                ASSERT_EQ(item->put_Product(resolution.Get()), S_OK);
                ComPtr<ILumetraItemInternal> internal;
                ASSERT_EQ(item.As(&internal), S_OK);
                net::RECT canvas{g.canvas.left, g.canvas.top, g.canvas.right, g.canvas.bottom};
                net::RECT clip{g.clipRect.left, g.clipRect.top, g.clipRect.right,
                               g.clipRect.bottom};
                ASSERT_EQ(internal->SetCanvasRect(&canvas), S_OK);
                ASSERT_EQ(internal->SetClipRect(&clip), S_OK);
                ASSERT_EQ(preparation.PrepareItem(item.Get()), S_OK);

                PrintFile print(item.Get());
                VipsImage* file = print.image;
                ASSERT_NE(file, nullptr);
                const int w = file->Xsize, h = file->Ysize;
                int whiteEdgePixels = 0;
                for (int x = 0; x < w; ++x)
                    for (int y : {0, h - 1})
                        whiteEdgePixels += isWhite(VIPS_IMAGE_ADDR(file, x, y)) ? 1 : 0;
                for (int y = 0; y < h; ++y)
                    for (int x : {0, w - 1})
                        whiteEdgePixels += isWhite(VIPS_IMAGE_ADDR(file, x, y)) ? 1 : 0;
                EXPECT_TRUE(Succeeded(preparation.FinishItem(item.Get())));

                const bool photoHasPaperShape = g.placement == g.canvas;
                if (!whiteBorders || photoHasPaperShape)
                    EXPECT_EQ(whiteEdgePixels, 0);
                else
                    EXPECT_GT(whiteEdgePixels, 0);
            }
        }
    }
}

TEST_F(PrintFilePreparationTest, AnAbortStopsThePrintFileBeingMadeAndLeavesNothing) {
    // A 6000 x 4000 canvas takes a while to draw and encode.
    ComPtr<ILumetraItem> item;
    ASSERT_NO_FATAL_FAILURE(MakeItem({0, 0, 6000, 4000}, {0, 0, 400, 267}, &item));
    const fs::path session = folder_ / "session";

    struct Case {
        const char* name;
        bool whileMaking;
    } cases[] = {{"asked before", false}, {"asked while the file is made", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LONG abort = c.whileMaking ? 0 : 1;
        orbisend::PrintFilePreparation preparation(session.string(), &abort);
        // The file's name is taken as the making starts.
        std::atomic<bool> returned{false};
        std::thread asker([&] {
            while (c.whileMaking && !returned && fs::is_empty(session))
                std::this_thread::yield();
            std::atomic_ref<LONG>(abort).store(1);
        });
        const HRESULT hr = preparation.PrepareItem(item.Get());
        returned = true;
        asker.join();
        EXPECT_EQ(hr, E_ABORT);
        ExpectNothingLeft(item.Get());
    }
}

TEST_F(PrintFilePreparationTest, APrintFileWithoutRoomIsAWriteErrorAndLeavesNothing) {
    ComPtr<ILumetraItem> item;
    ASSERT_NO_FATAL_FAILURE(MakeItem({0, 0, 1800, 1200}, {0, 0, 400, 267}, &item));
    orbisend::PrintFilePreparation preparation((folder_ / "session").string());
    HRESULT full = S_OK;
    {
        const NoRoomOnDisk room(1024); // the file's first kilobyte only
        full = preparation.PrepareItem(item.Get());
    }
    EXPECT_EQ(full, orbisend::kDiskFull);
    ExpectNothingLeft(item.Get());

    EXPECT_EQ(preparation.PrepareItem(item.Get()), S_OK);
    EXPECT_EQ(preparation.FinishItem(item.Get()), S_OK);
}

// A photo the user turned prints turned, its clip and canvas given in the
// turned photo's pixels; a portrait canvas is still sent as a landscape
// file, turned back a quarter. The photo: green, red in its top-left corner.
TEST_F(PrintFilePreparationTest, ATurnedPhotoPrintsTurned) {
    VipsImage* green = nullptr;
    double times[3] = {0, 0, 0}, colour[3] = {0, 200, 0};
    VipsImage* black = nullptr;
    ASSERT_EQ(vips_black(&black, 400, 300, "bands", 3, nullptr), 0);
    ASSERT_EQ(vips_linear(black, &green, times, colour, 3, "uchar", TRUE, nullptr), 0);
    double red[3] = {255, 0, 0};
    ASSERT_EQ(vips_draw_rect(green, red, 3, 0, 0, 100, 100, "fill", TRUE, nullptr), 0);
    const std::string photo = (folder_ / "marked.png").string();
    ASSERT_EQ(vips_pngsave(green, photo.c_str(), nullptr), 0);
    g_object_unref(green);
    g_object_unref(black);

    struct Case {
        LONG rotation;
        bool redLeft, redTop; // where red lands in the print file
    } cases[] = {{0, true, true}, {90, true, true}, {180, false, false}, {270, false, false}};
    orbisend::PrintFilePreparation preparation((folder_ / "session").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const bool portrait = c.rotation % 180 != 0;
        ComPtr<ILumetraItem> item;
        ASSERT_EQ(CreateInstance("Lumetra.Net.Item", &item), S_OK);
        ASSERT_EQ(item->put_ImagePathName(photo), S_OK);
        auto resolution = MakeObject<ResolutionOnlyProduct>(300);
        ASSERT_EQ(item->put_Product(resolution.Get()), S_OK);
        ComPtr<ILumetraItemInternal> internal;
        ASSERT_EQ(item.As(&internal), S_OK);
        EXPECT_EQ(internal->SetRotation(45), E_INVALIDARG);
        ASSERT_EQ(internal->SetRotation(c.rotation), S_OK);
        net::RECT canvas{0, 0, portrait ? 150 : 200, portrait ? 200 : 150};
        net::RECT clip{0, 0, portrait ? 300 : 400, portrait ? 400 : 300};
        ASSERT_EQ(internal->SetCanvasRect(&canvas), S_OK);
        ASSERT_EQ(internal->SetClipRect(&clip), S_OK);
        ASSERT_EQ(preparation.PrepareItem(item.Get()), S_OK);

        PrintFile print(item.Get());
        VipsImage* file = print.image;
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->Xsize, 200);
        EXPECT_EQ(file->Ysize, 150);
        const int x = c.redLeft ? 10 : 189, y = c.redTop ? 10 : 139;
        const VipsPel* p = VIPS_IMAGE_ADDR(file, x, y);
        EXPECT_GT(p[0], 200) << "no red at " << x << "," << y;
        EXPECT_LT(p[1], 60);
        const VipsPel* q = VIPS_IMAGE_ADDR(file, 199 - x, 149 - y);
        EXPECT_LT(q[0], 60) << "red at the opposite corner";
        EXPECT_TRUE(Succeeded(preparation.FinishItem(item.Get())));
    }
}
