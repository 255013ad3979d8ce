#include "orbisend/ordering/OrderEnd.h"

namespace orbisend {

namespace {

constexpr OrderEnd kUnfinished{false, OrderState::Unfinished, EndMessage::Unfinished};
constexpr OrderEnd kUnknown{false, OrderState::Unknown, EndMessage::MayHaveBeenPlaced};

bool NotHeldOpen(long serviceStatus) {
    return serviceStatus == kServiceUnknownOrder || serviceStatus == kServiceOrderClosed;
}

OrderEnd AfterConfirmation(Confirmation confirmation) {
    switch (confirmation) {
    case Confirmation::Confirmed:
        return {false, OrderState::Confirmed, EndMessage::Confirmed};
    case Confirmation::Refused:
        return {true, OrderState::Cancelled, EndMessage::Refused};
    case Confirmation::AnswerLost:
    case Confirmation::OrderUnknown:
        return kUnknown;
    case Confirmation::Failed:
    case Confirmation::NotTried:
        break;
    }
    // Not carried out, or not asked yet (stopped between the upload and the confirmation).
    return kUnfinished;
}

} // namespace

// A new order and a resumed one end alike: the history's order is the same order on the
// service, whichever run it reached.
OrderEnd DecideOrderEnd(OrderRun, UploadEnd upload, Confirmation confirmation) {
    switch (upload) {
    case UploadEnd::Complete:
        return AfterConfirmation(confirmation);
    case UploadEnd::CancelAsked:
        return {true, OrderState::Cancelled, EndMessage::Cancelled};
    case UploadEnd::Refused:
        return {true, OrderState::Cancelled, EndMessage::Refused};
    case UploadEnd::OrderUnknown:
        return kUnknown;
    case UploadEnd::Stopped:
    case UploadEnd::Failed:
        break;
    }
    return kUnfinished;
}

OrderEnd AfterCancel(const OrderEnd& decided, CancelResult cancel) {
    if (!decided.cancelOnService)
        return decided;
    switch (cancel) {
    case CancelResult::Done:
        return {false, decided.state, decided.message};
    case CancelResult::OrderUnknown:
        return kUnknown;
    case CancelResult::Failed:
        break;
    }
    return {false, OrderState::Unfinished, EndMessage::CancelFailed};
}

Confirmation ConfirmationFrom(bool succeeded, long serviceStatus) {
    if (succeeded)
        return Confirmation::Confirmed;
    if (NotHeldOpen(serviceStatus))
        return Confirmation::OrderUnknown;
    if (serviceStatus == 0)
        return Confirmation::AnswerLost;
    bool aboutTheOrder =
        serviceStatus >= kServiceFirstOrderStatus && serviceStatus < kServiceInternalError;
    return aboutTheOrder ? Confirmation::Refused : Confirmation::Failed;
}

CancelResult CancelResultFrom(bool succeeded, long serviceStatus) {
    if (succeeded)
        return CancelResult::Done;
    return NotHeldOpen(serviceStatus) ? CancelResult::OrderUnknown : CancelResult::Failed;
}

} // namespace orbisend
