#include "UploadRun.h"

#include "Failure.h"
#include "lumetra/Object.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/PrintFilePreparation.h"
#include "orbisend/ordering/TransferFigures.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace lumetra::cli {

using namespace lumetra::net;

namespace {

// The engine's callbacks arrive on its own threads.
class CUploadCallbacks final
    : public Object<CUploadCallbacks, ILumetraUploadProgressCB, ILumetraItemUploadCB> {
public:
    // The stop flag and the journal are held by reference, so they must outlive the upload. The
    // clock starts here, so the speed shown is an average since construction.
    CUploadCallbacks(std::string sessionFolder, bool showProgress, const std::atomic<bool>& stop,
                     OrderJournal& journal)
        : preparation_(std::move(sessionFolder)), showProgress_(showProgress), stop_(stop),
          journal_(journal), start_(std::chrono::steady_clock::now()) {}

    HRESULT OnBeginUpload(ULONG images, std::uint64_t totalBytes, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        outcome_.images = images;
        draw(0, totalBytes);
        return stop_ ? E_FAIL : S_OK;
    }

    HRESULT OnProgress(ULONG uploaded, std::uint64_t sent, std::uint64_t total, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        outcome_.uploaded = uploaded;
        // A failing return asks the engine to end the transfer; the mark tells the caller that the
        // user stopped it.
        if (stop_) {
            outcome_.aborted = true;
            return E_FAIL;
        }
        draw(sent, total);
        return S_OK;
    }

    HRESULT OnEndUpload(ULONG uploaded, HRESULT status, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        outcome_.uploaded = uploaded;
        outcome_.status = status;
        // A stop may come after the last progress report, so the flag is read once more here.
        outcome_.aborted |= stop_.load();
        if (showProgress_)
            std::cerr << "\n";
        ended_ = true;
        endedChanged_.notify_all();
        return S_OK;
    }

    HRESULT OnPreItemUpload(ILumetraOrder*, ILumetraItem* item, LONG_PTR) override {
        // Runs without the mutex: holding it during preparation would keep waitForEnd from
        // noticing a stop.
        return preparation_.PrepareItem(item);
    }

    HRESULT OnPostItemUpload(ILumetraOrder*, ILumetraItem* item, HRESULT hr, LONG_PTR) override {
        // A failure says nothing about the order: an HTTP error, a transfer status or a
        // service status of the image server may pass, and the order stays to be resumed.
        if (Succeeded(hr))
            journal_.acknowledge(item);
        return preparation_.FinishItem(item);
    }

    // Ctrl-C must not wait for the next progress report: a transfer or a
    // pause before a retry can last long, so the run is told to stop at once.
    UploadOutcome waitForEnd(ILumetraOrder* order) {
        std::unique_lock lock(mutex_);
        bool cancelled = false;
        // Wakes every 100 ms to look at the stop flag, since setting that flag does not signal the
        // condition variable. After a cancel the loop still waits for OnEndUpload, so the outcome
        // is complete.
        while (
            !endedChanged_.wait_for(lock, std::chrono::milliseconds(100), [&] { return ended_; })) {
            if (stop_ && !cancelled) {
                cancelled = true;
                // The callbacks take the same mutex, so holding it across CancelUpload could
                // deadlock if that call waits for one of them. The cancelled flag keeps the call
                // to a single time.
                lock.unlock();
                order->CancelUpload();
                lock.lock();
            }
        }
        return outcome_;
    }

private:
    void draw(std::uint64_t sent, std::uint64_t total) {
        if (!showProgress_)
            return;
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // The carriage return redraws the same terminal line. Callers hold the mutex, so two
        // reports cannot mix.
        std::cerr << "\r" << ProgressLine(sent, total, seconds) << std::flush;
    }

    orbisend::PrintFilePreparation preparation_;
    bool showProgress_;
    const std::atomic<bool>& stop_;
    OrderJournal& journal_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
    UploadOutcome outcome_;
};

} // namespace

std::string ProgressLine(std::uint64_t sent, std::uint64_t total, double seconds) {
    constexpr int kWidth = 24;
    const orbisend::TransferFigures f = orbisend::ComputeTransferFigures(sent, total, seconds);
    // A share of 0.25 fills 6 of the 24 places. The share must lie between 0 and 1, or the count
    // of dots would not fit the bar.
    int filled = static_cast<int>(f.share * kWidth);
    std::string left = "--:--";
    // A negative value means no estimate, and the dashes stay. 125 seconds reads "2:05".
    if (f.secondsLeft >= 0)
        left = Format("%ld:%02ld", static_cast<long>(f.secondsLeft / 60),
                      static_cast<long>(f.secondsLeft % 60));
    return Format("[%s%s] %3d%%  %.1f/%.1f MB  %.1f MB/s  %s left",
                  std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                  static_cast<int>(f.share * 100), sent / 1e6, total / 1e6, f.bytesPerSecond / 1e6,
                  left.c_str());
}

UploadOutcome UploadOrderImages(ILumetraOrder* order, const std::string& sessionFolder,
                                LONG retries, LONG secondsBetweenRetries, bool showProgress,
                                const std::atomic<bool>& stop, OrderJournal& journal) {
    ComPtr<CUploadCallbacks> callbacks =
        MakeObject<CUploadCallbacks>(sessionFolder, showProgress, stop, journal);
    if (!callbacks)
        throw CliError("out of memory");
    HRESULT hr = order->UploadImagesAsync(nullptr, callbacks.Get(), callbacks.Get(), retries,
                                          secondsBetweenRetries, 0, nullptr);
    // When the start fails no end callback is waited for; the error is returned as the outcome's
    // status rather than thrown.
    if (Failed(hr)) {
        UploadOutcome outcome;
        outcome.status = hr;
        return outcome;
    }
    // Blocks until the upload has ended, which keeps the callback object and the references it
    // holds alive for that time.
    return callbacks->waitForEnd(order);
}

} // namespace lumetra::cli
