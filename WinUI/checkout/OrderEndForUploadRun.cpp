#include "checkout/OrderEndForUploadRun.h"

namespace orbisend {

UploadRunEnd OrderEndForUploadRun(const UploadRunFacts& facts) {
    // A stop that comes when the last image has arrived stops nothing: the service holds the
    // whole order, and cancelling it then would take back what the user saw go out.
    const bool allArrived = facts.images > 0 && facts.acknowledged >= facts.images;
    if (allArrived || (!facts.failed && !facts.stopRequested))
        return UploadRunEnd::Confirm;
    return facts.stopRequested ? UploadRunEnd::CancelStopped : UploadRunEnd::CancelFailed;
}

} // namespace orbisend
