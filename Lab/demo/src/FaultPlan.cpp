/*
 * Keeps a first-in, first-out queue of faults for each script name. inject adds at the back and
 * take removes from the front, with one mutex guarding the map so that threads may do both at
 * once.
 */
#include "lumetra/lab/FaultPlan.h"

namespace lumetra::lab {

void FaultPlan::inject(std::string_view script, const Fault& fault, int times) {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(script);
    if (it == waiting_.end()) {
        it = waiting_.emplace(std::string(script), std::deque<Fault>()).first;
    }
    // Each use has its own copy, so three times means three takes. Zero or a negative number adds
    // none.
    for (int i = 0; i < times; ++i) {
        it->second.push_back(fault);
    }
}

std::size_t FaultPlan::pending(std::string_view script) const {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(script);
    return it == waiting_.end() ? 0 : it->second.size();
}

void FaultPlan::clear() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
}

std::optional<Fault> FaultPlan::take(std::string_view script) {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(script);
    // A used-up queue stays in the map, so a found entry may still be empty.
    if (it == waiting_.end() || it->second.empty()) {
        return std::nullopt;
    }
    Fault fault = std::move(it->second.front());
    it->second.pop_front();
    return fault;
}

} // namespace lumetra::lab
