/*
 * Counts bytes against a shared limit with atomics, so threads can reserve without a lock. A Hold
 * remembers what it took and gives it back on release, on destruction or when assigned over.
 * Giving back also feeds a second counter, which returnFreed compares with its threshold before
 * trimming the heap.
 */
#include "BodyMemory.h"

#include <malloc.h>

namespace lumetra::lab::demo {

BodyMemory::Hold::Hold(Hold&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(other.bytes_) {
    other.bytes_ = 0;
}

BodyMemory::Hold& BodyMemory::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::move(other.budget_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

bool BodyMemory::Hold::take(std::size_t bytes) {
    if (budget_ && !budget_->take(bytes)) {
        return false;
    }
    bytes_ += bytes;
    return true;
}

void BodyMemory::Hold::release() {
    if (budget_ && bytes_ > 0) {
        budget_->give(bytes_);
    }
    bytes_ = 0;
}

bool BodyMemory::take(std::size_t bytes) {
    std::size_t used = inUse_.load();
    do {
        // Written as a subtraction so that a huge request cannot wrap the sum: with limit 100 and
        // 70 in use, 30 fits and 31 is refused.
        if (bytes > limit_ - used) {
            return false;
        }
    } while (!inUse_.compare_exchange_weak(used, used + bytes));
    return true;
}

void BodyMemory::give(std::size_t bytes) {
    inUse_ -= bytes;
    given_ += bytes;
}

void BodyMemory::returnFreed() {
    if (given_.load() < returnAfter_) {
        return;
    }
    std::lock_guard lock(returning_);
    std::size_t given = given_.load();
    if (given < returnAfter_) {
        return; // another thread just did
    }
    // Subtracts what was read instead of storing zero, so bytes given back meanwhile still count.
    given_ -= given;
    // Freed blocks sit in the allocator's arenas, one per thread that served a request;
    // only trimming hands their pages back.
    malloc_trim(0);
}

} // namespace lumetra::lab::demo
