/*
 * Keeps a failure count, the last failure's time and the end of the lock for each key in one table
 * under mutex_. A caller asks lockedFor before an attempt and reports the result with failed or
 * succeeded; success erases the key, its count and its lock. Times come from the caller, so all
 * calls must use the same clock.
 */
#include "LoginThrottle.h"

#include <algorithm>

namespace lumetra::lab::demo {

std::chrono::milliseconds LoginThrottle::lockedFor(std::string_view key, std::int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    auto it = keys_.find(std::string(key));
    if (it == keys_.end() || it->second.lockedUntilMs <= nowMs) {
        return std::chrono::milliseconds::zero();
    }
    return std::chrono::milliseconds(it->second.lockedUntilMs - nowMs);
}

std::chrono::milliseconds LoginThrottle::failed(std::string_view key, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    auto it = keys_.find(std::string(key));
    if (it == keys_.end()) {
        makeRoom(nowMs);
        it = keys_.emplace(std::string(key), Failures{}).first;
    }
    Failures& failures = it->second;
    if (nowMs - failures.lastMs > limits_.forgetAfter.count()) {
        failures.count = 0;
    }
    ++failures.count;
    failures.lastMs = nowMs;
    int beyond = failures.count - limits_.freeFailures;
    if (beyond <= 0) {
        return std::chrono::milliseconds::zero();
    }
    // With the default limits the sixth failure locks for 1 s, the seventh for 2 s and the eighth
    // for 4 s; the twelfth would reach 64 s and is cut to 60. Doubling stops at the limit, so a
    // long run of failures cannot overflow.
    std::int64_t delay = limits_.firstDelay.count();
    for (int i = 1; i < beyond && delay < limits_.maxDelay.count(); ++i) {
        delay *= 2;
    }
    delay = std::min(delay, limits_.maxDelay.count());
    failures.lockedUntilMs = nowMs + delay;
    return std::chrono::milliseconds(delay);
}

void LoginThrottle::succeeded(std::string_view key) {
    std::lock_guard lock(mutex_);
    keys_.erase(std::string(key));
}

// Forgets keys that are neither locked nor recently failed; when a flood of names leaves none
// to forget, the oldest go, so the table stays bounded.
void LoginThrottle::makeRoom(std::int64_t nowMs) {
    if (keys_.size() < kMaxKeys) {
        return;
    }
    std::erase_if(keys_, [&](const auto& entry) {
        return entry.second.lockedUntilMs <= nowMs &&
               nowMs - entry.second.lastMs > limits_.forgetAfter.count();
    });
    if (keys_.size() < kMaxKeys) {
        return;
    }
    auto oldest = std::min_element(keys_.begin(), keys_.end(), [](const auto& a, const auto& b) {
        return a.second.lastMs < b.second.lastMs;
    });
    // One key is enough, since failed adds only one after this.
    keys_.erase(oldest);
}

} // namespace lumetra::lab::demo
