// Rate and time left of a running transfer, for progress displays.
#pragma once

#include <cstdint>

namespace orbisend {

struct TransferFigures {
    double share = 0;              // 0..1; 1 when there is nothing to send
    double bytesPerSecond = 0;     // 0 until something was sent
    std::int64_t secondsLeft = -1; // -1 while the rate is unknown
};

TransferFigures ComputeTransferFigures(std::uint64_t sent, std::uint64_t total, double seconds);

} // namespace orbisend
