// Every way an order's run can end, as one table: the policy both clients follow.
#include "orbisend/ordering/OrderEnd.h"

#include <gtest/gtest.h>
#include <optional>

namespace orbisend {
namespace {

using C = Confirmation;
using M = EndMessage;
using S = OrderState;
using U = UploadEnd;

struct Row {
    const char* name;
    UploadEnd upload;
    Confirmation confirmation;
    bool cancel;
    OrderState state;
    EndMessage message;
    // When the row cancels: how the cancel went, and the end that gives.
    std::optional<CancelResult> cancelResult = std::nullopt;
    OrderState stateAfterCancel = S::Cancelled;
    EndMessage messageAfterCancel = M::Cancelled;
};

const Row kRows[] = {
    {"confirmed", U::Complete, C::Confirmed, false, S::Confirmed, M::Confirmed},
    {"confirmation answer lost", U::Complete, C::AnswerLost, false, S::Unknown,
     M::MayHaveBeenPlaced},
    {"unknown order at the confirmation", U::Complete, C::OrderUnknown, false, S::Unknown,
     M::MayHaveBeenPlaced},
    {"confirmation refused, cancel done", U::Complete, C::Refused, true, S::Cancelled, M::Refused,
     CancelResult::Done, S::Cancelled, M::Refused},
    {"confirmation refused, cancel failed", U::Complete, C::Refused, true, S::Cancelled, M::Refused,
     CancelResult::Failed, S::Unfinished, M::CancelFailed},
    {"confirmation refused, order gone meanwhile", U::Complete, C::Refused, true, S::Cancelled,
     M::Refused, CancelResult::OrderUnknown, S::Unknown, M::MayHaveBeenPlaced},
    {"confirmation not carried out", U::Complete, C::Failed, false, S::Unfinished, M::Unfinished},
    {"stopped before the confirmation", U::Complete, C::NotTried, false, S::Unfinished,
     M::Unfinished},
    {"stopped by the user", U::Stopped, C::NotTried, false, S::Unfinished, M::Unfinished},
    {"upload or network failure", U::Failed, C::NotTried, false, S::Unfinished, M::Unfinished},
    {"cancel asked, done", U::CancelAsked, C::NotTried, true, S::Cancelled, M::Cancelled,
     CancelResult::Done, S::Cancelled, M::Cancelled},
    {"cancel asked, network failed", U::CancelAsked, C::NotTried, true, S::Cancelled, M::Cancelled,
     CancelResult::Failed, S::Unfinished, M::CancelFailed},
    {"cancel asked, service holds it closed", U::CancelAsked, C::NotTried, true, S::Cancelled,
     M::Cancelled, CancelResult::OrderUnknown, S::Unknown, M::MayHaveBeenPlaced},
    {"service refused the order during the upload", U::Refused, C::NotTried, true, S::Cancelled,
     M::Refused, CancelResult::Done, S::Cancelled, M::Refused},
    {"unknown order during the upload", U::OrderUnknown, C::NotTried, false, S::Unknown,
     M::MayHaveBeenPlaced},
};

TEST(OrderEndTest, EveryEndOfANewOrResumedOrderFollowsOneRule) {
    for (const Row& row : kRows) {
        for (OrderRun run : {OrderRun::New, OrderRun::Resumed}) {
            SCOPED_TRACE(std::string(row.name) + (run == OrderRun::New ? ", new" : ", resumed"));
            const OrderEnd end = DecideOrderEnd(run, row.upload, row.confirmation);
            EXPECT_EQ(end, (OrderEnd{row.cancel, row.state, row.message}));
            // The history never says cancelled where no cancel was asked of the service.
            EXPECT_TRUE(end.state != S::Cancelled || end.cancelOnService);
            if (!row.cancelResult)
                continue;
            const OrderEnd after = AfterCancel(end, *row.cancelResult);
            EXPECT_EQ(after, (OrderEnd{false, row.stateAfterCancel, row.messageAfterCancel}));
        }
    }
}

// The answers the clients read, as the rule takes them: a single HTTP error or a lost answer
// is no refusal, the session's statuses say nothing about the order.
TEST(OrderEndTest, ServiceAnswersMapOntoTheRulesInputs) {
    struct Answer {
        bool succeeded;
        long status;
        Confirmation confirmation;
        CancelResult cancel;
    } answers[] = {
        {true, 0, C::Confirmed, CancelResult::Done},
        {false, 0, C::AnswerLost, CancelResult::Failed},
        {false, kServiceUnknownOrder, C::OrderUnknown, CancelResult::OrderUnknown},
        {false, kServiceOrderClosed, C::OrderUnknown, CancelResult::OrderUnknown},
        {false, 10, C::Failed, CancelResult::Failed},  // the session expired
        {false, 25, C::Failed, CancelResult::Failed},  // the customer is not signed in
        {false, 36, C::Refused, CancelResult::Failed}, // an image is missing
        {false, 42, C::Refused, CancelResult::Failed}, // the card was not verified
        {false, kServiceInternalError, C::Failed, CancelResult::Failed},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.status);
        EXPECT_EQ(ConfirmationFrom(a.succeeded, a.status), a.confirmation);
        EXPECT_EQ(CancelResultFrom(a.succeeded, a.status), a.cancel);
    }
}

} // namespace
} // namespace orbisend
