// The record of requests the lab keeps for tests: the latest ones, up to a limit.
#pragma once

#include "lumetra/lab/LabRequest.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

namespace lumetra::lab::demo {

class RequestRecorder {
public:
    explicit RequestRecorder(std::size_t limit) : limit_(limit) {}

    void add(LabRequest request);
    std::vector<LabRequest> all() const;
    std::vector<LabRequest> of(std::string_view script) const;
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

private:
    const std::size_t limit_;
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::deque<LabRequest> requests_;
    std::uint64_t sequence_ = 0;
};

} // namespace lumetra::lab::demo
