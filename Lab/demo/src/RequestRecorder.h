// The record of requests the lab keeps for tests: the latest ones, within a count and a byte
// budget. Each request is kept as a summary, never with its body: a parameter value keeps its
// first bytes, and a request keeps its first parameters and file names, so that no client can
// make the record hold what it sends.
#pragma once

#include "lumetra/lab/LabRequest.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab::demo {

class RequestRecorder {
public:
    static constexpr std::size_t kMaxValueBytes = 1024;
    static constexpr std::size_t kMaxParams = 200;
    static constexpr std::size_t kMaxFiles = 200;

    RequestRecorder(std::size_t maxRequests, std::size_t maxBytes)
        : maxRequests_(maxRequests), maxBytes_(maxBytes) {}

    void add(LabRequest request);
    std::vector<LabRequest> all() const;
    std::vector<LabRequest> of(std::string_view script) const;
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();
    // Bytes the kept requests take, as the budget counts them.
    std::size_t bytes() const;

    // Cuts a request down to what the record keeps of it.
    static void Summarize(LabRequest* request);
    // What the record keeps of one name or value: its first kMaxValueBytes, ending on a whole
    // UTF-8 sequence and marked as cut when the text is longer.
    static std::string Excerpt(std::string_view text);
    // What a summarized request costs the budget.
    static std::size_t Cost(const LabRequest& request);

private:
    const std::size_t maxRequests_;
    const std::size_t maxBytes_;
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::deque<LabRequest> requests_;
    std::size_t bytes_ = 0;
    // Counts every request added, also those dropped again, so that waitFor sees them.
    std::uint64_t sequence_ = 0;
    std::uint64_t clearedAt_ = 0;
};

} // namespace lumetra::lab::demo
