// Byte and time figures of the last upload run, reported by ConfirmOrder.
// Items are sent one after the other, each from a thread of its own, and
// the order is confirmed once the run is over; the fields are atomic so that
// no reader ever sees a torn value.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace lumetra::net {

// 100-nanosecond intervals since 1 January 1601 UTC, as the service counts.
std::uint64_t NowAsFileTime();

class UploadStatistics {
public:
    using Clock = std::function<std::uint64_t()>;

    explicit UploadStatistics(Clock clock = NowAsFileTime) : clock_(std::move(clock)) {}

    // Zeroes the byte counts and marks the start; the end mark stays.
    void Begin();
    void End();
    void AddItem(std::uint64_t originalBytes, std::uint64_t uploadedBytes);

    std::uint64_t originalBytes() const { return originalBytes_; }
    std::uint64_t uploadedBytes() const { return uploadedBytes_; }
    // From the start mark to the end mark (to now while there is none), in
    // 100-nanosecond units; 0 without a start mark or when the end mark lies
    // before the start.
    std::uint64_t duration() const;

private:
    Clock clock_;
    std::atomic<std::uint64_t> originalBytes_{0};
    std::atomic<std::uint64_t> uploadedBytes_{0};
    std::atomic<std::uint64_t> start_{0};
    std::atomic<std::uint64_t> end_{0};
};

} // namespace lumetra::net
