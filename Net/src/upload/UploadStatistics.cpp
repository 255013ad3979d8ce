#include "upload/UploadStatistics.h"

#include <chrono>

namespace lumetra::net {

namespace {
// 1 January 1970 in 100-nanosecond intervals since 1 January 1601.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
} // namespace

std::uint64_t NowAsFileTime() {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            sinceEpoch);
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(ticks.count());
}

void UploadStatistics::Begin() {
    originalBytes_ = 0;
    uploadedBytes_ = 0;
    start_ = clock_();
}

void UploadStatistics::End() {
    end_ = clock_();
}

void UploadStatistics::AddItem(std::uint64_t originalBytes, std::uint64_t uploadedBytes) {
    originalBytes_ += originalBytes;
    uploadedBytes_ += uploadedBytes;
}

// A run under way still carries the end mark of the one before; it must not
// turn into a huge unsigned duration. Without a start mark (UploadImages sets
// none) there is nothing to measure: counting from 1601 would send centuries.
std::uint64_t UploadStatistics::duration() const {
    std::uint64_t start = start_;
    if (start == 0)
        return 0;
    std::uint64_t end = end_ != 0 ? end_.load() : clock_();
    return end > start ? end - start : 0;
}

} // namespace lumetra::net
