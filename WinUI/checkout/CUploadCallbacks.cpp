#include "checkout/CUploadCallbacks.h"

#include "orbisend/ordering/OrderJournal.h"

#include <atomic>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

CUploadCallbacks::CUploadCallbacks(std::string printFileFolder, OrderJournal* journal)
    : preparation_(std::move(printFileFolder), &abort_), journal_(journal),
      relay_(std::make_unique<CUploadRelay>()) {
}

CUploadCallbacks::~CUploadCallbacks() = default;

void CUploadCallbacks::RequestAbort() {
    std::atomic_ref<LONG>(abort_).store(1);
    Resume();
}

void CUploadCallbacks::Pause() {
    std::lock_guard lock(pauseMutex_);
    paused_ = true;
}

void CUploadCallbacks::Resume() {
    {
        std::lock_guard lock(pauseMutex_);
        paused_ = false;
    }
    pauseEnded_.notify_all();
}

void CUploadCallbacks::WaitWhilePaused() {
    std::unique_lock lock(pauseMutex_);
    pauseEnded_.wait(lock, [this] { return !paused_; });
}

bool CUploadCallbacks::AbortRequested() const {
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
    emit relay_->Ended(uploaded, status);
    return S_OK;
}

HRESULT CUploadCallbacks::OnPreItemUpload(ILumetraOrder*, ILumetraItem* item, LONG_PTR) {
    // An abort that ends the pause is seen by the preparation.
    WaitWhilePaused();
    return preparation_.PrepareItem(item);
}

HRESULT CUploadCallbacks::OnPostItemUpload(ILumetraOrder*, ILumetraItem* item, HRESULT hr,
                                           LONG_PTR) {
    if (Succeeded(hr)) {
        ++acknowledged_;
        if (journal_)
            journal_->acknowledge(item);
    }
    return preparation_.FinishItem(item);
}

} // namespace orbisend
