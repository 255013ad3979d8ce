// The transfer figures the upload page shows: share, rate and time left.
#include "orbisend/ordering/TransferFigures.h"

#include <gtest/gtest.h>

namespace orbisend {
namespace {

TEST(TransferFigures, RateShareAndTimeLeft) {
    TransferFigures f = ComputeTransferFigures(2'000'000, 6'000'000, 2.0);
    EXPECT_DOUBLE_EQ(f.share, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(f.bytesPerSecond, 1'000'000);
    EXPECT_EQ(f.secondsLeft, 4);
    // Nothing to send shows a full bar; nothing sent yet has no estimate.
    EXPECT_DOUBLE_EQ(ComputeTransferFigures(0, 0, 1.0).share, 1.0);
    EXPECT_EQ(ComputeTransferFigures(0, 100, 1.0).secondsLeft, -1);
}

} // namespace
} // namespace orbisend
