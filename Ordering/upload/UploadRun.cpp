#include "orbisend/ordering/UploadRun.h"

#include "lumetra/Object.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/PrintFilePipeline.h"
#include "orbisend/ordering/UsableCores.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// The engine's callbacks arrive on its own threads.
class CUploadCallbacks final
    : public Object<CUploadCallbacks, ILumetraUploadProgressCB, ILumetraItemUploadCB> {
public:
    CUploadCallbacks(std::string sessionFolder, const UploadControls& controls,
                     OrderJournal& journal)
        : pipeline_(std::move(sessionFolder), PipelineShapeFor(UsableCores())), controls_(controls),
          journal_(journal) {}

    HRESULT OnBeginUpload(ULONG images, std::uint64_t totalBytes, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        outcome_.images = images;
        tell(0, totalBytes);
        return stopped() ? E_FAIL : S_OK;
    }

    HRESULT OnProgress(ULONG uploaded, std::uint64_t sent, std::uint64_t total, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        outcome_.uploaded = uploaded;
        if (stopped()) {
            outcome_.aborted = true;
            return E_FAIL;
        }
        tell(sent, total);
        return S_OK;
    }

    HRESULT OnEndUpload(ULONG uploaded, HRESULT status, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        outcome_.uploaded = uploaded;
        outcome_.status = status;
        outcome_.aborted |= stopped();
        pipeline_.End();
        if (controls_.progress)
            controls_.progress({outcome_.images, uploaded, 0, 0, true});
        ended_ = true;
        endedChanged_.notify_all();
        return S_OK;
    }

    HRESULT OnPreItemUpload(ILumetraOrder* order, ILumetraItem* item, LONG_PTR) override {
        return pipeline_.Take(order, item);
    }

    HRESULT OnPostItemUpload(ILumetraOrder*, ILumetraItem* item, HRESULT hr, LONG_PTR) override {
        // A failure says nothing about the order: an HTTP error, a transfer status or a
        // service status of the image server may pass, and the order stays to be resumed.
        if (Succeeded(hr))
            journal_.acknowledge(item);
        return pipeline_.Finish(item);
    }

    // A stop must not wait for the next progress report: a transfer or a pause before a
    // retry can last long, so the run is told to stop at once.
    UploadOutcome waitForEnd(ILumetraOrder* order) {
        std::unique_lock lock(mutex_);
        bool cancelled = false;
        while (
            !endedChanged_.wait_for(lock, std::chrono::milliseconds(100), [&] { return ended_; })) {
            if (controls_.whileWaiting) {
                lock.unlock();
                controls_.whileWaiting();
                lock.lock();
            }
            if (stopped() && !cancelled) {
                cancelled = true;
                lock.unlock();
                pipeline_.Abort();
                order->CancelUpload();
                lock.lock();
            }
        }
        return outcome_;
    }

private:
    bool stopped() const { return controls_.stop && controls_.stop->load(); }

    void tell(std::uint64_t sent, std::uint64_t total) {
        if (controls_.progress)
            controls_.progress({outcome_.images, outcome_.uploaded, sent, total});
    }

    PrintFilePipeline pipeline_;
    const UploadControls controls_; // a copy: the engine may hold the callbacks longer
    OrderJournal& journal_;
    std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
    UploadOutcome outcome_;
};

} // namespace

UploadOutcome UploadOrderImages(ILumetraOrder* order, const std::string& sessionFolder,
                                const UploadControls& controls, OrderJournal& journal) {
    ComPtr<CUploadCallbacks> callbacks =
        MakeObject<CUploadCallbacks>(sessionFolder, controls, journal);
    if (!callbacks)
        throw OrderFailure("out of memory");
    HRESULT hr =
        order->UploadImagesAsync(nullptr, callbacks.Get(), callbacks.Get(), controls.retries,
                                 controls.secondsBetweenRetries, 0, nullptr);
    if (Failed(hr)) {
        UploadOutcome outcome;
        outcome.status = hr;
        return outcome;
    }
    return callbacks->waitForEnd(order);
}

} // namespace orbisend
