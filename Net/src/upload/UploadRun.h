// One upload run over an order's items: totals and progress for the
// caller, one thread per item (strictly one after the other), the item
// callbacks on that thread, and the statistics markers on the connection.
#pragma once

#include "ConnectionInternal.h"
#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraOrder.h"
#include "upload/TransferMeter.h"
#include "upload/UploadCancel.h"

#include <memory>
#include <vector>

namespace lumetra::net {

// Everything a run reads, held by the run: it may outlive the call that
// started it (a background run) but never the objects it uses. The order is
// the one thing it does not hold: the order's last release cancels the run
// and waits for it, so the order outlives the run.
struct UploadRun {
    ILumetraOrder* order = nullptr;
    std::shared_ptr<const UploadCancel> cancel;
    // How far the item being sent has gone, for progress within an item.
    std::shared_ptr<TransferMeter> meter;
    ComPtr<ILumetraConnectionInternal> connection;
    std::vector<ComPtr<ILumetraItem>> items;
    ComPtr<ILumetraUploadProgressCB> progress;
    ComPtr<ILumetraItemUploadCB> itemCallback;
    LONG retries = 0;
    LONG secondsBetweenRetries = 0;
    LONG_PTR lParam = 0;
};

// How long the loop waits for an item's thread before it looks at the
// calling thread's messages again.
inline constexpr int kItemWaitSliceMs = 20;

// Runs the items on the calling thread's behalf and returns the run's result,
// as OnEndUpload receives it. `uploadCount` (optional) counts the items sent;
// with `pumpMessages` the calling thread's messages are dispatched while it
// waits for each item.
HRESULT RunUpload(const UploadRun& run, LONG* uploadCount, bool pumpMessages);

// The work of one item's thread: OnPreItemUpload, the upload, OnPostItemUpload.
HRESULT UploadOneItem(const UploadRun& run, ILumetraItem* item);

// True on the thread of one of `order`'s items while it runs: an order whose
// last reference an item callback drops must not wait there for its run,
// which waits for that very thread.
bool IsItemThreadOf(const ILumetraOrder* order);

} // namespace lumetra::net
