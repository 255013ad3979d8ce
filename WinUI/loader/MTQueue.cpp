#include "loader/MTQueue.h"

#include <algorithm>

namespace orbisend {

bool CMTQueue::Push(ItemInfo* item) {
    {
        std::lock_guard lock(mutex_);
        if (list_.size() >= capacity_)
            return false;
        list_.push_back(item);
        ++semaphore_;
    }
    available_.notify_one();
    return true;
}

ItemInfo* CMTQueue::Take(std::chrono::milliseconds wait, const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    const bool ready =
        available_.wait_for(lock, wait, [&] { return semaphore_ > 0 || stop.load(); });
    if (!ready || semaphore_ == 0)
        return nullptr;
    --semaphore_;
    ItemInfo* item = list_.front();
    list_.pop_front();
    return item;
}

std::size_t CMTQueue::Remove(const ItemInfo* item) {
    std::lock_guard lock(mutex_);
    const std::size_t removed = std::erase(list_, item);
    // One take per removed entry: taking once per pass would leave the
    // semaphore ahead of the list when an item was queued twice, and a
    // loader would then wake for a request that is not there.
    semaphore_ -= removed;
    return removed;
}

bool CMTQueue::Clear(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_, wait);
    if (!lock.owns_lock())
        return false;
    list_.clear();
    semaphore_ = 0;
    return true;
}

void CMTQueue::WakeAll() {
    // Taking the mutex orders the wake after a taker's look at `stop`.
    { std::lock_guard lock(mutex_); }
    available_.notify_all();
}

std::vector<ItemInfo*> CMTQueue::Snapshot() const {
    std::lock_guard lock(mutex_);
    return {list_.begin(), list_.end()};
}

CMTQueue::Counts CMTQueue::CountsNow() const {
    std::lock_guard lock(mutex_);
    return {list_.size(), semaphore_};
}

} // namespace orbisend
