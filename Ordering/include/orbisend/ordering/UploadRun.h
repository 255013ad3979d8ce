// One upload of an order's images: makes the print files ahead on the usable cores while the
// earlier ones are sent, tells the progress, writes each image the image server takes into
// the history, and stops when asked.
#pragma once

#include "lumetra/net/LumetraOrder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace orbisend {

class OrderJournal;

struct UploadOutcome {
    lumetra::HRESULT status = lumetra::E_FAIL;
    lumetra::ULONG uploaded = 0;
    lumetra::ULONG images = 0;
    bool aborted = false;
};

struct UploadProgress {
    lumetra::ULONG images = 0;   // in the upload
    lumetra::ULONG uploaded = 0; // the image server took them
    std::uint64_t sent = 0;      // bytes
    std::uint64_t total = 0;
    bool ended = false; // the last report: the upload is over
};

struct UploadControls {
    lumetra::LONG retries = 12;
    lumetra::LONG secondsBetweenRetries = 10;
    // Turning true (a signal handler sets it) ends the run: at once, not at the next progress
    // report, since a transfer or a pause before a retry can last long.
    const std::atomic<bool>* stop = nullptr;
    // Heard on the upload's threads, one at a time.
    std::function<void(const UploadProgress&)> progress;
    // Heard about ten times a second on the thread that waits for the end: a client that
    // learns of a stop there (a scripting language's interrupt) sets `stop` from it.
    std::function<void()> whileWaiting;
};

// Runs UploadImagesAsync on `order` and waits for its end. The print files are made in
// `sessionFolder`. Each image the image server takes is written to `journal` as it comes back.
UploadOutcome UploadOrderImages(lumetra::net::ILumetraOrder* order,
                                const std::string& sessionFolder, const UploadControls& controls,
                                OrderJournal& journal);

} // namespace orbisend
