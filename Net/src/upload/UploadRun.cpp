#include "upload/UploadRun.h"

#include "lumetra/Platform.h"
#include "order/FileFacts.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace lumetra::net {

namespace {

// A progress callback that throws counts as having succeeded.
template <class F> HRESULT CallProgress(F&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return S_OK;
    }
}

// An item callback that throws counts as having failed with E_POINTER.
template <class F> HRESULT CallItemCallback(F&& call, bool* faulted) noexcept {
    try {
        return call();
    } catch (...) {
        *faulted = true;
        return E_POINTER;
    }
}

thread_local const ILumetraOrder* t_itemThreadOrder = nullptr;

// What the loop and one item's thread share; owned by both, so that neither
// can outlive it.
struct ItemThreadState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    HRESULT result = E_FAIL;
};

// Runs one item on a thread of its own and waits for it in slices,
// dispatching the calling thread's messages between them when asked to and
// calling `afterSlice` after each.
HRESULT RunItemThread(const std::shared_ptr<const UploadRun>& run, const ComPtr<ILumetraItem>& item,
                      bool pumpMessages, const std::function<void()>& afterSlice) {
    auto state = std::make_shared<ItemThreadState>();
    std::thread thread;
    try {
        thread = std::thread([state, run, item] {
            t_itemThreadOrder = run->order;
            HRESULT hr = UploadOneItem(*run, item.Get());
            std::lock_guard lock(state->mutex);
            state->result = hr;
            state->done = true;
            state->finished.notify_all();
        });
    } catch (const std::system_error& error) {
        return StatusFromErrno(error.code().value());
    }
    std::unique_lock lock(state->mutex);
    while (!state->finished.wait_for(lock, std::chrono::milliseconds(kItemWaitSliceMs),
                                     [&] { return state->done; })) {
        lock.unlock();
        if (pumpMessages)
            lumetra::PumpWaitingMessages();
        afterSlice();
        lock.lock();
    }
    HRESULT result = state->result;
    lock.unlock();
    thread.join();
    return result;
}

} // namespace

bool IsItemThreadOf(const ILumetraOrder* order) {
    return order && t_itemThreadOrder == order;
}

HRESULT UploadOneItem(const UploadRun& run, ILumetraItem* item) {
    HRESULT hr = S_OK;
    bool faulted = false;
    if (run.itemCallback) {
        HRESULT pre = CallItemCallback(
            [&] { return run.itemCallback->OnPreItemUpload(run.order, item, run.lParam); },
            &faulted);
        if (Failed(pre) && pre != E_NOTIMPL)
            hr = pre;
    }
    if (Failed(hr))
        return hr;
    try {
        hr = run.connection->UploadItemImageCancellable(
            item, run.retries, run.secondsBetweenRetries, run.cancel.get(), run.meter.get());
    } catch (...) {
        hr = E_POINTER;
    }
    if (run.itemCallback) {
        // Its answer changes nothing; only a fault in it does.
        CallItemCallback(
            [&] { return run.itemCallback->OnPostItemUpload(run.order, item, hr, run.lParam); },
            &faulted);
        if (faulted)
            hr = E_POINTER;
    }
    return hr;
}

HRESULT RunUpload(const UploadRun& run, LONG* uploadCount, bool pumpMessages) {
    if (uploadCount)
        *uploadCount = 0;
    ULONG imageCount = 0;
    std::uint64_t totalBytes = 0;
    for (const auto& item : run.items) {
        std::uint64_t size = 0;
        item->get_ImageFileSizeBytes(&size);
        totalBytes += size;
        ++imageCount;
    }

    const ComPtr<ILumetraUploadProgressCB>& progress = run.progress;
    if (progress) {
        HRESULT hr = CallProgress(
            [&] { return progress->OnBeginUpload(imageCount, totalBytes, run.lParam); });
        if (Succeeded(hr))
            hr = CallProgress([&] { return progress->OnProgress(0, 0, totalBytes, run.lParam); });
        if (Failed(hr)) {
            CallProgress([&] { return progress->OnEndUpload(0, E_ABORT, run.lParam); });
            return E_ABORT;
        }
    }

    run.connection->BeginUploadStatistics();
    auto shared = std::make_shared<UploadRun>(run);
    if (progress)
        shared->meter = std::make_shared<TransferMeter>();
    HRESULT result = S_OK;
    ULONG uploaded = 0;
    std::uint64_t bytesUploaded = 0;
    for (const auto& item : run.items) {
        if (run.cancel && run.cancel->Cancelled()) {
            result = E_ABORT;
            break;
        }
        std::uint64_t size = 0;
        item->get_ImageFileSizeBytes(&size);
        // While the item's body goes out, its share of the item's size is
        // reported as it grows: one large picture does not sit at nothing
        // until it is done. A failure there stops the run after the item.
        bool stopAfterItem = false;
        std::uint64_t reported = 0;
        auto reportPart = [&] {
            const TransferMeter& meter = *shared->meter;
            const std::uint64_t body = meter.total.load();
            const std::uint64_t sent = std::min(meter.sent.load(), body);
            if (body == 0 || sent == 0 || sent == body)
                return;
            const auto part =
                static_cast<std::uint64_t>(static_cast<long double>(size) * sent / body);
            if (part <= reported)
                return;
            reported = part;
            HRESULT hr = CallProgress([&] {
                return progress->OnProgress(uploaded, bytesUploaded + part, totalBytes, run.lParam);
            });
            stopAfterItem |= Failed(hr);
        };
        std::function<void()> afterSlice = [] {};
        if (progress)
            afterSlice = reportPart;
        result = RunItemThread(shared, item, pumpMessages, afterSlice);
        if (Failed(result))
            break;
        ++uploaded;
        if (uploadCount)
            *uploadCount = static_cast<LONG>(uploaded);
        if (progress) {
            bytesUploaded += size;
            HRESULT hr = CallProgress([&] {
                return progress->OnProgress(uploaded, bytesUploaded, totalBytes, run.lParam);
            });
            if (Failed(hr) || stopAfterItem) {
                result = E_ABORT;
                break;
            }
        }
    }
    run.connection->EndUploadStatistics();
    if (progress)
        CallProgress([&] { return progress->OnEndUpload(uploaded, result, run.lParam); });
    return result;
}

} // namespace lumetra::net
