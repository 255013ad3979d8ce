// The cancel of an upload run: the order's owner asks for it (an Abort
// button, the order going away), and the run's threads see it within a
// second wherever they are: in a transfer, in the pause before a retry, or
// between two items.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lumetra::net {

class UploadCancel {
public:
    void Cancel();
    // A new run starts uncancelled.
    void Reset();
    bool Cancelled() const { return cancelled_.load(); }
    // For a transfer, which polls it while it runs.
    const std::atomic<bool>* Flag() const { return &cancelled_; }
    // Waits `pause` unless cancelled first; false when cancelled.
    bool Pause(std::chrono::seconds pause) const;

private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

} // namespace lumetra::net
