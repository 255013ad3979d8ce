/*
 * A mutex-guarded list of finished requests that one thread fills while others copy, count or wait
 * on it.
 */
#include "RequestLog.h"

namespace lumetra::lab {

void RequestLog::add(std::shared_ptr<const RecordedRequest> request) {
    if (!keep_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    // Notified after the lock is released, so a woken waiter need not block on it again.
    added_.notify_all();
}

std::vector<RecordedRequest> RequestLog::copy() const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> result;
    result.reserve(requests_.size());
    for (const auto& request : requests_) {
        result.push_back(*request);
    }
    return result;
}

std::size_t RequestLog::count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

bool RequestLog::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    // Returns at once if enough requests are already held, and false on timeout. Requests removed
    // by clear() no longer count.
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

} // namespace lumetra::lab
