#include "checkout/CUploadCallbacks.h"

#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/UsableCores.h"

#include <atomic>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

CUploadCallbacks::CUploadCallbacks(std::string printFileFolder, OrderJournal* journal)
    : pipeline_(std::move(printFileFolder), PipelineShapeFor(UsableCores())), journal_(journal),
      relay_(std::make_unique<CUploadRelay>()) {
}

CUploadCallbacks::~CUploadCallbacks() = default;

void CUploadCallbacks::RequestAbort() {
    std::atomic_ref<LONG>(abort_).store(1);
    pipeline_.Abort();
    Resume();
}

void CUploadCallbacks::Pause() {
    {
        std::lock_guard lock(pauseMutex_);
        paused_ = true;
    }
    pipeline_.Hold();
}

void CUploadCallbacks::Resume() {
    {
        std::lock_guard lock(pauseMutex_);
        paused_ = false;
    }
    pipeline_.Release();
    pauseEnded_.notify_all();
}

void CUploadCallbacks::WaitWhilePaused() {
    std::unique_lock lock(pauseMutex_);
    pauseEnded_.wait(lock, [this] { return !paused_; });
}

bool CUploadCallbacks::AbortRequested() const {
    // atomic_ref needs a non-const object, hence the cast; the flag is only read here.
    return std::atomic_ref<LONG>(const_cast<LONG&>(abort_)).load() != 0;
}

HRESULT CUploadCallbacks::OnBeginUpload(ULONG images, std::uint64_t totalBytes, LONG_PTR) {
    emit relay_->Began(images, totalBytes);
    return AbortRequested() ? E_FAIL : S_OK;
}

HRESULT CUploadCallbacks::OnProgress(ULONG uploaded, std::uint64_t sent, std::uint64_t total,
                                     LONG_PTR) {
    emit relay_->Progressed(uploaded, sent, total);
    return AbortRequested() ? E_FAIL : S_OK;
}

HRESULT CUploadCallbacks::OnEndUpload(ULONG uploaded, HRESULT status, LONG_PTR) {
    pipeline_.End();
    emit relay_->Ended(uploaded, status);
    return S_OK;
}

HRESULT CUploadCallbacks::OnPreItemUpload(ILumetraOrder* order, ILumetraItem* item, LONG_PTR) {
    // An abort that ends the pause is seen by the pipeline.
    WaitWhilePaused();
    return pipeline_.Take(order, item);
}

HRESULT CUploadCallbacks::OnPostItemUpload(ILumetraOrder*, ILumetraItem* item, HRESULT hr,
                                           LONG_PTR) {
    if (Succeeded(hr)) {
        ++acknowledged_;
        if (journal_)
            journal_->acknowledge(item);
    }
    return pipeline_.Finish(item);
}

} // namespace orbisend
