#include "checkout/OrderEndTexts.h"

#include "checkout/CheckoutStrings.h"
#include "resources/ResourceIds.h"

namespace orbisend {

OrderEndTexts TextsForOrderEnd(EndMessage message, bool stopAsked, lumetra::HRESULT uploadStatus) {
    switch (message) {
    case EndMessage::Confirmed:
        // Who asked to stop learns why the order went through all the same.
        return {ids::kStrUploadDone, stopAsked ? ids::kStrStopCameTooLate : 0,
                ids::kStrFinishConfirmed};
    case EndMessage::Cancelled:
        return {ids::kStrAborted, ids::kStrAbortedResult, ids::kStrOrderCancelled};
    case EndMessage::Refused:
        return {ids::kStrUploadFailed, ids::kStrRefusedResult, ids::kStrOrderFailed};
    case EndMessage::CancelFailed:
        // Nobody may be told that nothing is charged.
        return {stopAsked ? ids::kStrAborted : ids::kStrUploadFailed,
                stopAsked ? ids::kStrAbortedNotCancelled : ids::kStrFailedNotCancelled,
                ids::kStrOrderNotCancelled};
    case EndMessage::MayHaveBeenPlaced:
        return {ids::kStrOrderStateUnknown, ids::kStrMayHaveBeenPlacedResult,
                ids::kStrOrderMayHaveBeenPlaced};
    case EndMessage::Unfinished:
        break;
    }
    return {uploadStatus == lumetra::E_OUTOFMEMORY ? ids::kStrOutOfMemory : ids::kStrUploadFailed,
            ids::kStrUnfinishedResult, ids::kStrOrderUnfinished};
}

} // namespace orbisend
