// How far the body of the transfer under way has gone, written by the
// transfer's thread and read by the thread that reports progress.
#pragma once

#include <atomic>
#include <cstdint>

namespace lumetra::net {

struct TransferMeter {
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> total{0};

    void Reset() {
        sent = 0;
        total = 0;
    }
};

} // namespace lumetra::net
