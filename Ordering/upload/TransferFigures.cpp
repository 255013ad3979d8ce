#include "orbisend/ordering/TransferFigures.h"

namespace orbisend {

TransferFigures ComputeTransferFigures(std::uint64_t sent, std::uint64_t total, double seconds) {
    TransferFigures f;
    f.share = total ? static_cast<double>(sent) / static_cast<double>(total) : 1.0;
    if (f.share > 1)
        f.share = 1;
    f.bytesPerSecond = seconds > 0 ? static_cast<double>(sent) / seconds : 0;
    if (f.bytesPerSecond > 0 && total >= sent)
        f.secondsLeft =
            static_cast<std::int64_t>(static_cast<double>(total - sent) / f.bytesPerSecond);
    return f;
}

} // namespace orbisend
