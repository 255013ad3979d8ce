// How an order's run ends, decided once for both clients: from whether the run started the
// order or took up one from the history, how its upload ended and what the confirmation
// answered, whether the order is to be cancelled on the service, the state the order history
// records and what the user is told. Plain C++ without the service's object model: the
// clients read the facts (an upload's end, a service status) and show the message.
//
// The rule: an order is cancelled on the service only when the user asked for it or the
// service refused the order itself. A failed upload, whatever failed, leaves the order
// unfinished, to be resumed. An order whose state nobody knows (the confirmation's answer was
// lost, the service calls it unknown or closed) is recorded as unknown, never as cancelled:
// it may have been placed, and ordering the same photos again could place it twice.
#pragma once

#include "orbisend/ordering/OrderRecord.h"

namespace orbisend {

// The service statuses that say the service does not hold the order open any more: it is
// unknown to this session, or closed (confirmed or cancelled, it does not say which).
inline constexpr long kServiceUnknownOrder = 30;
inline constexpr long kServiceOrderClosed = 31;
// Statuses from here up, below kServiceInternalError, are about the order itself (its items,
// products, payment, card); those below are about the session and the customer.
inline constexpr long kServiceFirstOrderStatus = 30;
inline constexpr long kServiceInternalError = 99;

enum class OrderRun { New, Resumed };

enum class UploadEnd {
    Complete,     // every image arrived, or none was left to send
    Stopped,      // the user stopped the run (Ctrl-C, a signal) and keeps the order
    CancelAsked,  // the user asked to cancel the order
    Failed,       // the network, an HTTP error, the image server, a print file: the upload
                  // failed, and says nothing about the order
    Refused,      // the service refused the order itself
    OrderUnknown, // the service does not hold the order open
};

enum class Confirmation {
    NotTried,
    Confirmed,
    Refused,      // the service answered that it will not take this order
    Failed,       // the service answered that it could not get to the order (the session, the
                  // customer's sign-in, a failure of its own): nothing was carried out
    AnswerLost,   // no answer, an HTTP error or an unreadable one: it may have been carried out
    OrderUnknown, // the service does not hold the order open
};

enum class CancelResult {
    Done,
    OrderUnknown, // the service does not hold the order open: it may have been placed
    Failed,       // the network or the service failed: the order may still be open there
};

// What the clients turn into text.
enum class EndMessage {
    Confirmed,
    Unfinished,        // stopped or failed: the commands to resume and to cancel it
    Cancelled,         // the user's cancel, done on the service
    Refused,           // the service refused the order; it was cancelled
    MayHaveBeenPlaced, // unknown: how to check it before ordering again
    CancelFailed,      // a cancel the service did not confirm: the order stays unfinished
};

struct OrderEnd {
    bool cancelOnService = false;
    OrderState state = OrderState::Unfinished;
    EndMessage message = EndMessage::Unfinished;
    bool operator==(const OrderEnd&) const = default;
};

OrderEnd DecideOrderEnd(OrderRun run, UploadEnd upload, Confirmation confirmation);
// The end once the cancel that `decided` asked for was tried: the history says cancelled only
// when the service confirmed it.
OrderEnd AfterCancel(const OrderEnd& decided, CancelResult cancel);

// What a confirmation's or a cancel's result means, from whether it succeeded and the service
// status the connection read last (0 when the service did not answer with one).
Confirmation ConfirmationFrom(bool succeeded, long serviceStatus);
CancelResult CancelResultFrom(bool succeeded, long serviceStatus);

} // namespace orbisend
