// One upload of an order's images: prepares each print file, shows progress
// on a terminal, and stops when asked (Ctrl-C).
#pragma once

#include "lumetra/net/LumetraOrder.h"

#include <atomic>
#include <string>

namespace orbisend {
class OrderJournal;
}

namespace lumetra::cli {

using orbisend::OrderJournal;

struct UploadOutcome {
    HRESULT status = E_FAIL;
    ULONG uploaded = 0;
    ULONG images = 0;
    bool aborted = false;
};

// Runs UploadImagesAsync on `order` and waits for its end. `stop` turning
// true (a signal handler sets it) ends the run at the next progress report.
// Each image the image server takes is written to `journal` as it comes back.
UploadOutcome UploadOrderImages(net::ILumetraOrder* order, const std::string& sessionFolder,
                                LONG retries, LONG secondsBetweenRetries, bool showProgress,
                                const std::atomic<bool>& stop, OrderJournal& journal);

// "[#########.........]  45%  12.3/40.0 MB  3.1 MB/s  0:09 left"
std::string ProgressLine(std::uint64_t sent, std::uint64_t total, double seconds);

} // namespace lumetra::cli
