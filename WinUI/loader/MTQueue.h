// The thumbnail loader's request queue: first in, first out, shared by the
// GUI thread that asks and the loader threads that take. A counting
// semaphore tells the takers how many requests wait; it changes under the
// same mutex as the list, so its count equals the list's length whenever
// anyone can look.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace orbisend {

struct ItemInfo;

class CMTQueue {
public:
    static constexpr std::size_t kCapacity = INT32_MAX;

    struct Counts {
        std::size_t length = 0;
        std::size_t semaphore = 0;
    };

    explicit CMTQueue(std::size_t capacity = kCapacity) : capacity_(capacity) {}
    CMTQueue(const CMTQueue&) = delete;
    CMTQueue& operator=(const CMTQueue&) = delete;

    // Appends the item and releases the semaphore once; a full queue drops
    // the request and answers false.
    bool Push(ItemInfo* item);
    // Waits up to `wait` for a request, unless `stop` is or becomes set;
    // takes the first one, or answers null.
    ItemInfo* Take(std::chrono::milliseconds wait, const std::atomic<bool>& stop);
    // Removes every occurrence of the item, taking the semaphore once for
    // each; answers how many there were.
    std::size_t Remove(const ItemInfo* item);
    // Waits up to `wait` for the mutex, then empties the list and the
    // semaphore; false when the mutex could not be had in time.
    bool Clear(std::chrono::milliseconds wait);
    // Wakes every taker so that it sees `stop`.
    void WakeAll();

    std::vector<ItemInfo*> Snapshot() const;
    Counts CountsNow() const;

private:
    mutable std::timed_mutex mutex_;
    std::condition_variable_any available_;
    std::deque<ItemInfo*> list_;
    std::size_t semaphore_ = 0;
    std::size_t capacity_;
};

} // namespace orbisend
