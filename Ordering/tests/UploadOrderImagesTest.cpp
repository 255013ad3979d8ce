// An order's upload through the real engine to the demo lab, its print files
// made ahead: the lab gets the items in list order, each with its own print
// file, and a run that fails or is stopped halfway leaves the images not yet
// sent to a resume, and no print file behind.
#include "LabConnection.h"
#include "lumetra/Module.h"
#include "lumetra/lab/DemoLab.h"
#include "orbisend/ordering/CustomerAccount.h"
#include "orbisend/ordering/NewOrder.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/PhotoPlan.h"
#include "orbisend/ordering/ResumedOrder.h"
#include "orbisend/ordering/UploadRun.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vips/vips.h>

using namespace lumetra;
using namespace lumetra::net;
namespace fs = std::filesystem;

namespace {

class UploadOrderImagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("upload_order_images_tests"), 0); }

    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("lumetra-upload-run-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "photos");
        fs::create_directories(session_ = folder_ / "session");
        lab::DemoLabOptions options;
        options.dataFolder = (folder_ / "lab").string();
        options.fastPasswordHashing = true;
        lab_ = std::make_unique<lab::DemoLab>(options);
        connection_ = orbisend::test::LoggedInConnection(*lab_);
        ASSERT_TRUE(connection_);
        journal_ = std::make_unique<orbisend::OrderJournal>([](const std::string&) {},
                                                            folder_ / "history.sqlite");
    }
    void TearDown() override {
        journal_.reset();
        connection_ = nullptr;
        lab_.reset();
        fs::remove_all(folder_);
    }

    std::string Photo(int index, int width, int height) {
        const std::string path =
            (folder_ / "photos" / ("photo-" + std::to_string(index) + ".jpg")).string();
        VipsImage* image = nullptr;
        EXPECT_EQ(vips_black(&image, width, height, "bands", 3, nullptr), 0);
        EXPECT_EQ(vips_jpegsave(image, path.c_str(), nullptr), 0);
        g_object_unref(image);
        return path;
    }

    // The order of `photos` on `products` (one a photo, in turn), started on
    // the lab and begun in the history.
    ComPtr<ILumetraOrder> StartedOrder(const std::vector<std::string>& photos,
                                       const std::vector<LONG>& products) {
        std::vector<orbisend::PhotoChoice> choices;
        for (std::size_t i = 0; i < photos.size(); ++i) {
            orbisend::PhotoChoice choice;
            choice.path = photos[i];
            choice.productId = products[i % products.size()];
            choices.push_back(choice);
        }
        std::vector<orbisend::PhotoPlan> plans = orbisend::PlanPhotos(choices, connection_.Get());
        orbisend::CustomerInput input;
        input.fields = {
            {"first", "Anna"}, {"last", "Berg"},  {"address1", "Main St 1"},    {"city", "Bern"},
            {"zip", "3000"},   {"country", "CH"}, {"email", "anna@example.org"}};
        orbisend::CustomerAccount account = orbisend::PrepareCustomer(connection_.Get(), input);
        ComPtr<ILumetraOrder> order;
        EXPECT_EQ(CreateInstance("Lumetra.Net.Order", &order), S_OK);
        EXPECT_EQ(order->put_Connection(connection_.Get()), S_OK);
        EXPECT_EQ(order->put_Customer(account.customer.Get()), S_OK);
        orbisend::AddOrderItems(order.Get(), plans);
        orbisend::ChooseDelivery(connection_.Get(), order.Get(), std::nullopt);
        orbisend::ChoosePayment(connection_.Get(), order.Get(), orbisend::Payment::Invoice);
        EXPECT_EQ(order->Calculate(), S_OK);
        EXPECT_EQ(order->Start(), S_OK);
        journal_->begin(order.Get(), lab_->rootUrl(), account.userName, {}, account.sealedPassword);
        return order;
    }

    orbisend::UploadOutcome Upload(ILumetraOrder* order, const std::atomic<bool>* stop = nullptr) {
        orbisend::UploadControls controls;
        controls.retries = 0;
        controls.stop = stop;
        return orbisend::UploadOrderImages(order, session_.string(), controls, *journal_);
    }

    // The lab's items, in the order's list order: a prefix of them has
    // arrived, each as a print file of its own item's canvas.
    std::size_t ArrivedInOrder(ILumetraOrder* order) {
        std::string id;
        order->get_ID(&id);
        std::optional<lab::StoredOrder> stored = lab_->store().order(id);
        EXPECT_TRUE(stored);
        if (!stored)
            return 0;
        ComPtr<ILumetraItemsCollection> items;
        order->get_Items(items.GetAddressOf());
        std::size_t arrived = 0;
        for (std::size_t i = 0; i < stored->items.size(); ++i) {
            const lab::StoredItem& item = stored->items[i];
            if (!item.upload)
                continue;
            EXPECT_EQ(arrived, i) << "item " << i + 1 << " arrived after a gap";
            ++arrived;
            ComPtr<ILumetraItem> sent;
            items->get_Item(static_cast<LONG>(i), sent.GetAddressOf());
            ComPtr<ILumetraItemInternal> internal;
            net::RECT canvas{};
            EXPECT_TRUE(sent && Succeeded(sent.As(&internal)) &&
                        Succeeded(internal->GetCanvasRect(&canvas)));
            VipsImage* file = vips_image_new_from_file(item.upload->path.c_str(), nullptr);
            EXPECT_NE(file, nullptr);
            if (!file)
                continue;
            // Portrait canvases are sent turned to landscape.
            const int longSide = std::max(canvas.right - canvas.left, canvas.bottom - canvas.top);
            EXPECT_EQ(std::max(file->Xsize, file->Ysize), longSide) << "item " << i + 1;
            g_object_unref(file);
        }
        return arrived;
    }

    std::vector<std::string> StillToSend() {
        std::vector<std::string> paths;
        orbisend::OrderRecord record = journal_->history().orders().at(0);
        for (const orbisend::PhotoRecord* photo : orbisend::PendingPhotos(record))
            paths.push_back(photo->path);
        return paths;
    }

    bool SessionEmpty() const { return fs::is_empty(session_); }

    fs::path folder_, session_;
    std::unique_ptr<lab::DemoLab> lab_;
    ComPtr<ILumetraConnection> connection_;
    std::unique_ptr<orbisend::OrderJournal> journal_;
};

} // namespace

TEST_F(UploadOrderImagesTest, EveryItemArrivesInOrderWithItsOwnPrintFile) {
    // Two papers in turn: a file sent for the wrong item has the wrong size.
    std::vector<std::string> photos;
    for (int i = 0; i < 7; ++i)
        photos.push_back(Photo(i, 900, 600));
    ComPtr<ILumetraOrder> order = StartedOrder(photos, {101, 103});
    const orbisend::UploadOutcome outcome = Upload(order.Get());
    EXPECT_EQ(outcome.status, S_OK);
    EXPECT_EQ(outcome.uploaded, 7u);
    EXPECT_EQ(ArrivedInOrder(order.Get()), 7u);
    EXPECT_TRUE(StillToSend().empty());
    EXPECT_TRUE(SessionEmpty());
}

TEST_F(UploadOrderImagesTest, APrintFileThatCannotBeMadeEndsTheUploadThereForAResume) {
    // The third photo goes bad after the check: its print file cannot be
    // made, though those after it may be made already.
    std::vector<std::string> photos;
    for (int i = 0; i < 6; ++i)
        photos.push_back(Photo(i, 900, 600));
    ComPtr<ILumetraOrder> order = StartedOrder(photos, {101, 103});
    std::ofstream(photos[2], std::ios::trunc) << "no longer a photo";
    const orbisend::UploadOutcome outcome = Upload(order.Get());
    EXPECT_TRUE(Failed(outcome.status));
    EXPECT_FALSE(outcome.aborted);
    EXPECT_EQ(outcome.uploaded, 2u);
    EXPECT_EQ(ArrivedInOrder(order.Get()), 2u);
    EXPECT_EQ(StillToSend(), std::vector<std::string>(photos.begin() + 2, photos.end()));
    EXPECT_TRUE(SessionEmpty());
}

TEST_F(UploadOrderImagesTest, AStopEndsTheUploadWhileFilesAreMadeForAResume) {
    // Posters take long to make: the stop comes while they are made.
    std::vector<std::string> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(Photo(i, 3000, 2000));
    ComPtr<ILumetraOrder> order = StartedOrder(photos, {202});
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        while (SessionEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
    });
    const orbisend::UploadOutcome outcome = Upload(order.Get(), &stop);
    stopper.join();
    EXPECT_TRUE(outcome.aborted);
    EXPECT_LT(outcome.uploaded, 4u);
    EXPECT_EQ(ArrivedInOrder(order.Get()), outcome.uploaded);
    EXPECT_EQ(StillToSend(),
              std::vector<std::string>(photos.begin() + outcome.uploaded, photos.end()));
    EXPECT_TRUE(SessionEmpty());
}
