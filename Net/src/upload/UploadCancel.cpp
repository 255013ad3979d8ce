/*
 * Changes the flag under the mutex that Pause waits with, so a cancel cannot slip between Pause's
 * test and its sleep.
 */
#include "upload/UploadCancel.h"

namespace lumetra::net {

void UploadCancel::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

void UploadCancel::Reset() {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
}

bool UploadCancel::Pause(std::chrono::seconds pause) const {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, pause, [&] { return cancelled_.load(); });
}

} // namespace lumetra::net
