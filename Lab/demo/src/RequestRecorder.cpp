#include "RequestRecorder.h"

namespace lumetra::lab::demo {

void RequestRecorder::add(LabRequest request) {
    {
        std::lock_guard lock(mutex_);
        request.sequence = ++sequence_;
        requests_.push_back(std::move(request));
        while (requests_.size() > limit_) {
            requests_.pop_front();
        }
    }
    added_.notify_all();
}

std::vector<LabRequest> RequestRecorder::all() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

std::vector<LabRequest> RequestRecorder::of(std::string_view script) const {
    std::lock_guard lock(mutex_);
    std::vector<LabRequest> found;
    for (const LabRequest& r : requests_) {
        if (r.script == script) {
            found.push_back(r);
        }
    }
    return found;
}

bool RequestRecorder::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void RequestRecorder::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

} // namespace lumetra::lab::demo
