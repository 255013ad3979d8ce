// The server's record of requests, shared between its I/O thread and the test.
#pragma once

#include "lumetra/lab/RecordedRequest.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace lumetra::lab {

class RequestLog {
public:
    // keep false: add() drops what it is given.
    explicit RequestLog(bool keep) : keep_(keep) {}

    void add(std::shared_ptr<const RecordedRequest> request);
    std::vector<RecordedRequest> copy() const;
    std::size_t count() const;
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

private:
    const bool keep_;
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    // Shared with the handler call, so a large body is kept once.
    std::vector<std::shared_ptr<const RecordedRequest>> requests_;
};

} // namespace lumetra::lab
