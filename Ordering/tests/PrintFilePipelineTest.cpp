// Print files made ahead of the upload: each item gets its own file, in the
// order the engine asks, with no more files and makers at once than the
// shape allows; a file that cannot be made stops the run there, an abort
// ends the wait, and nothing is left behind.
#include "orbisend/ordering/PrintFilePipeline.h"

#include "ResolutionOnlyProduct.h"
#include "lumetra/Module.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>

using namespace lumetra;
using namespace lumetra::net;
using orbisend::PipelineShape;
using orbisend::PrintFilePipeline;
using orbisend::PrintJob;
using orbisend::test::ResolutionOnlyProduct;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An order of items of the photos "photo-0" ... (never decoded: the maker
// under test writes the photo's path into the print file instead of
// rendering it), and a maker that keeps count of what it does.
class PrintFilePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("lumetra-pipeline-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "photos");
        fs::create_directories(folder_ / "prints");
        ASSERT_EQ(CreateInstance("Lumetra.Net.Order", &order_), S_OK);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void AddItems(int count) {
        ComPtr<ILumetraItemsCollection> items;
        ASSERT_EQ(order_->get_Items(items.GetAddressOf()), S_OK);
        auto product = MakeObject<ResolutionOnlyProduct>(300);
        for (int i = 0; i < count; ++i) {
            ComPtr<ILumetraItem> item;
            ASSERT_EQ(CreateInstance("Lumetra.Net.Item", &item), S_OK);
            const fs::path photo = folder_ / "photos" / ("photo-" + std::to_string(i));
            std::ofstream(photo) << "a photo";
            ASSERT_EQ(item->put_ImagePathName(photo.string()), S_OK);
            ASSERT_EQ(item->put_Product(product.Get()), S_OK);
            ASSERT_EQ(items->Add(item.Get()), S_OK);
            items_.push_back(item);
        }
    }

    // Makes "prints/<photo>.jpg" holding the photo's path, after `pause`;
    // fails for the photo named `failing`; waits for the abort flag when
    // `untilAborted`.
    PrintFilePipeline::Maker CountingMaker(std::chrono::milliseconds pause,
                                           const std::string& failing = {},
                                           bool untilAborted = false) {
        return [=, this](const PrintJob& job, const LONG* abortFlag, std::string* path) {
            const std::string name = fs::path(job.source).filename().string();
            const std::string printFile = (folder_ / "prints" / (name + ".jpg")).string();
            {
                std::lock_guard lock(mutex_);
                started_.push_back(name);
                filesAtOnce_ = std::max(filesAtOnce_, FilesInFolder() + 1);
                makersAtOnce_ = std::max(makersAtOnce_, ++makers_);
            }
            std::this_thread::sleep_for(pause);
            while (untilAborted && std::atomic_ref<const LONG>(*abortFlag).load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            HRESULT hr = S_OK;
            if (std::atomic_ref<const LONG>(*abortFlag).load() != 0)
                hr = E_ABORT;
            else if (name == failing)
                hr = E_FAIL;
            else
                std::ofstream(printFile) << job.source;
            if (Succeeded(hr))
                *path = printFile;
            std::lock_guard lock(mutex_);
            --makers_;
            return hr;
        };
    }

    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_ / "prints"), fs::directory_iterator()));
    }

    // As the engine runs: each item in list order, its file taken, "sent",
    // and finished, up to the first that fails. The items sent.
    std::size_t SendAll(PrintFilePipeline& pipeline, std::chrono::milliseconds sending,
                        HRESULT* failure) {
        std::size_t sent = 0;
        *failure = S_OK;
        for (const ComPtr<ILumetraItem>& item : items_) {
            HRESULT hr = pipeline.Take(order_.Get(), item.Get());
            if (Failed(hr)) {
                *failure = hr;
                break;
            }
            std::string source, printFile;
            item->get_ImagePathName(&source);
            item->get_AlternateImagePathName(&printFile);
            EXPECT_EQ(ReadAll(printFile), source) << "the file of another item was sent";
            std::this_thread::sleep_for(sending);
            EXPECT_EQ(pipeline.Finish(item.Get()), S_OK);
            ++sent;
        }
        pipeline.End();
        return sent;
    }

    fs::path folder_;
    ComPtr<ILumetraOrder> order_;
    std::vector<ComPtr<ILumetraItem>> items_;
    std::mutex mutex_;
    std::vector<std::string> started_;
    std::size_t filesAtOnce_ = 0;
    int makers_ = 0;
    int makersAtOnce_ = 0;
};

} // namespace

TEST_F(PrintFilePipelineTest, MakesAheadInTheOrderAskedWithinItsBounds) {
    // Sending slower than making: the makers run ahead up to the bound.
    AddItems(8);
    PipelineShape shape;
    shape.workers = 2;
    shape.ahead = 3;
    PrintFilePipeline pipeline(shape, CountingMaker(std::chrono::milliseconds(5)));
    HRESULT failure = S_OK;
    EXPECT_EQ(SendAll(pipeline, std::chrono::milliseconds(30), &failure), 8u);
    EXPECT_EQ(failure, S_OK);
    std::vector<std::string> inOrder;
    for (int i = 0; i < 8; ++i)
        inOrder.push_back("photo-" + std::to_string(i));
    EXPECT_EQ(started_, inOrder);
    EXPECT_EQ(filesAtOnce_, 3u);
    EXPECT_LE(makersAtOnce_, 2);
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(PrintFilePipelineTest, AFileThatCannotBeMadeEndsTheRunThereAndLeavesNothing) {
    // The items after the failing one may already be made: they are never
    // sent, and their files go when the run ends.
    AddItems(6);
    PipelineShape shape;
    shape.workers = 3;
    shape.ahead = 6;
    PrintFilePipeline pipeline(shape, CountingMaker(std::chrono::milliseconds(5), "photo-2"));
    HRESULT failure = S_OK;
    EXPECT_EQ(SendAll(pipeline, std::chrono::milliseconds(20), &failure), 2u);
    EXPECT_EQ(failure, E_FAIL);
    EXPECT_EQ(FilesInFolder(), 0u);
    for (const ComPtr<ILumetraItem>& item : items_) {
        std::string printFile = "unset";
        item->get_AlternateImagePathName(&printFile);
        EXPECT_EQ(printFile, "");
    }
}

TEST_F(PrintFilePipelineTest, AnAbortEndsTheWaitAndStopsTheMaking) {
    AddItems(4);
    PipelineShape shape;
    shape.workers = 2;
    shape.ahead = 4;
    PrintFilePipeline pipeline(
        shape, CountingMaker(std::chrono::milliseconds(0), {}, /*untilAborted=*/true));
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pipeline.Abort();
    });
    EXPECT_EQ(pipeline.Take(order_.Get(), items_[0].Get()), E_ABORT);
    aborter.join();
    pipeline.End();
    EXPECT_EQ(makers_, 0);
    EXPECT_EQ(FilesInFolder(), 0u);
    // An abort is for good: the next item is not made either.
    EXPECT_EQ(pipeline.Take(order_.Get(), items_[1].Get()), E_ABORT);
}
