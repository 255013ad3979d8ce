// The order's upload entry points and the status of a background run.
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "order/FileFacts.h"
#include "order/Order.h"
#include "order/OrderError.h"

#include <system_error>

namespace lumetra::net {

namespace {

// UploadImages sends each item this many more times after a transport failure.
constexpr LONG kUploadImagesRetries = 3;

} // namespace

// The start document is the source of the order's ID, so a null one means that no ID has been
// received yet.
HRESULT CLumetraOrder::CheckHasId() {
    return start_.isNull() ? OrderError(MSG_NO_ORDER_ID) : S_OK;
}

HRESULT CLumetraOrder::CheckHasItems() {
    return items_.empty() ? OrderError(MSG_NO_ITEMS) : S_OK;
}

// Looks at the flag under the mutex that the background thread takes to clear it. The thread
// clears it as its last step, after storing the result.
HRESULT CLumetraOrder::CheckNoBackgroundRun() {
    std::lock_guard lock(upload_->mutex);
    return upload_->running ? OrderError(MSG_UPLOAD_IN_PROGRESS) : S_OK;
}

// Gathers what a run needs, so that RunUpload does not have to reach into the order. Call it only
// after CheckNoBackgroundRun has passed: the reset below acts on the shared cancel object and
// would take back a cancel meant for a run still going.
UploadRun CLumetraOrder::MakeRun(ILumetraUploadProgressCB* progress,
                                 ILumetraItemUploadCB* itemCallback, LONG retries, LONG seconds,
                                 LONG_PTR lParam) {
    cancel_->Reset();
    UploadRun run;
    run.order = this;
    run.cancel = cancel_;
    run.connection = connectionInternal_;
    run.items = items_;
    run.progress = progress;
    run.itemCallback = itemCallback;
    run.retries = retries;
    run.secondsBetweenRetries = seconds;
    run.lParam = lParam;
    return run;
}

// Uploads on the calling thread, item by item, without callbacks or message pumping, and stops at
// the first failure. The count then tells how many got through: if the third of five items fails,
// it is 2.
HRESULT CLumetraOrder::UploadImages(LONG* lpUploadCount) {
    return Guarded([&] {
        HRESULT hr;
        if (Failed(hr = RequireConnection()))
            return hr;
        if (Failed(hr = CheckHasId()))
            return hr;
        if (Failed(hr = CheckHasItems()))
            return hr;
        if (Failed(hr = CheckNoBackgroundRun()))
            return hr;
        if (lpUploadCount)
            *lpUploadCount = 0;
        // A copy of the list keeps the loop valid, and its items alive, if the order's own list
        // changes during a transfer.
        const std::vector<ComPtr<ILumetraItem>> items = items_;
        cancel_->Reset();
        for (const auto& item : items) {
            hr = connectionInternal_->UploadItemImageCancellable(item.Get(), kUploadImagesRetries,
                                                                 0, cancel_.get());
            if (Failed(hr))
                return hr;
            if (lpUploadCount)
                ++*lpUploadCount;
        }
        return S_OK;
    });
}

// Runs on the calling thread with callbacks, and with message pumping on so that the thread's
// event loop is served while it waits for an item. The background run is checked first here, so a
// run in progress is reported even when the connection is missing too.
HRESULT CLumetraOrder::UploadImagesEx(LONG* lpUploadCount,
                                      ILumetraUploadProgressCB* pProgressCallBack,
                                      ILumetraItemUploadCB* pUploadCallback, LONG nRetries,
                                      LONG nSecondsBetweenRetries, LONG_PTR lParam) {
    return Guarded([&] {
        HRESULT hr;
        if (Failed(hr = CheckNoBackgroundRun()))
            return hr;
        if (Failed(hr = RequireConnection()))
            return hr;
        if (Failed(hr = CheckHasId()))
            return hr;
        if (Failed(hr = CheckHasItems()))
            return hr;
        RunUpload(
            MakeRun(pProgressCallBack, pUploadCallback, nRetries, nSecondsBetweenRetries, lParam),
            lpUploadCount, true);
        return S_OK;
    });
}

// Assigning to a std::thread that is still joinable ends the program, so the previous thread is
// joined before a new one is stored. After CheckNoBackgroundRun this wait is short, since the old
// thread has nothing left to do but return.
void CLumetraOrder::JoinFinishedRun() {
    if (uploadThread_.joinable())
        uploadThread_.join();
}

HRESULT CLumetraOrder::UploadImagesAsync(LONG* lpUploadCount,
                                         ILumetraUploadProgressCB* pProgressCallBack,
                                         ILumetraItemUploadCB* pUploadCallback, LONG nRetries,
                                         LONG nSecondsBetweenRetries, LONG_PTR lParam,
                                         ILumetraUploadStatus** ppStatus) {
    if (ppStatus)
        *ppStatus = nullptr;
    return Guarded([&] {
        HRESULT hr;
        if (Failed(hr = RequireConnection()))
            return hr;
        if (Failed(hr = CheckHasId()))
            return hr;
        // Without either the caller could never learn when the run ends.
        if (!ppStatus && !pProgressCallBack)
            return E_INVALIDARG;
        if (Failed(hr = CheckHasItems()))
            return hr;
        if (Failed(hr = CheckNoBackgroundRun()))
            return hr;
        // Here the count is the number of items the run will try, set before it starts. The run
        // itself gets a null count pointer, because the caller's variable may be gone by the time
        // items finish.
        if (lpUploadCount)
            *lpUploadCount = static_cast<LONG>(items_.size());

        // The thread holds the order and all the run reads until it ends.
        UploadRun run =
            MakeRun(pProgressCallBack, pUploadCallback, nRetries, nSecondsBetweenRetries, lParam);
        JoinFinishedRun();
        // The thread shares ownership of the state, so it can still store its result there
        // whatever becomes of the order's own pointer.
        std::shared_ptr<UploadState> state = upload_;
        {
            // Set before the thread exists: a very short run could otherwise finish first and have
            // its DONE overwritten with PENDING, and a wait for its end would never return.
            std::lock_guard lock(state->mutex);
            state->result = E_FAIL;
            state->status = LUMETRAUPLOADSTATUS_PENDING;
            state->running = true;
        }
        try {
            uploadThread_ = std::thread([state, run = std::move(run)] {
                HRESULT result = RunUpload(run, nullptr, false);
                std::lock_guard lock(state->mutex);
                state->result = result;
                state->status = LUMETRAUPLOADSTATUS_DONE;
                state->running = false;
                state->ended.notify_all();
            });
        } catch (const std::system_error& error) {
            // No thread will clear the flag now, so it is taken back here; otherwise later uploads
            // would be refused as already in progress.
            std::lock_guard lock(state->mutex);
            state->running = false;
            state->status = LUMETRAUPLOADSTATUS_DONE;
            return StatusFromErrno(error.code().value());
        }
        // The order itself is the status object, so the caller gets another interface of the
        // order.
        if (ppStatus)
            return QueryInterface(ILumetraUploadStatus::kIID, reinterpret_cast<void**>(ppStatus));
        return S_OK;
    });
}

// Only raises the flag and returns at once, with S_OK even when nothing is running; use Wait to
// learn when the run has ended. The next run resets the flag.
HRESULT CLumetraOrder::CancelUpload() {
    cancel_->Cancel();
    return S_OK;
}

HRESULT CLumetraOrder::get_Status(LUMETRA_UPLOADSTATUS* status) {
    if (!status)
        return E_INVALIDARG;
    std::lock_guard lock(upload_->mutex);
    *status = upload_->status;
    return S_OK;
}

// A negative time (INFINITE as a signed number) waits until the run ends.
HRESULT CLumetraOrder::Wait(LONG nMaxWaitTimeMs, LUMETRA_UPLOADSTATUS* status) {
    if (!status)
        return E_INVALIDARG;
    std::unique_lock lock(upload_->mutex);
    // Tested before sleeping and after each wake-up, so a run that has already ended returns at
    // once. A time of 0 just reads the current status.
    auto ended = [&] { return !upload_->running; };
    if (nMaxWaitTimeMs < 0)
        upload_->ended.wait(lock, ended);
    else
        upload_->ended.wait_for(lock, std::chrono::milliseconds(nMaxWaitTimeMs), ended);
    *status = upload_->status;
    // Running out of time gives S_OK as well; the caller tells the two cases apart by the status.
    return S_OK;
}

} // namespace lumetra::net
