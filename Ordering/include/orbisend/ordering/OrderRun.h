// An order's run on the service, from its start (or its taking up from the history) to its
// end, for every client alike: the upload, the confirmation and the end rule applied (the
// cancel it asks for done on the service, the history told). The client shows the outcome.
#pragma once

#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/CustomerAccount.h"
#include "orbisend/ordering/OrderEnd.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/ServiceSession.h"
#include "orbisend/ordering/UploadRun.h"

#include <functional>
#include <string>
#include <vector>

namespace orbisend {

class HistoryOrderSession;

struct OrderRunFacts {
    OrderRun run = OrderRun::New;
    std::string number;
    // What happened, the start of the message: "the upload failed after 1 of 3 images (...)".
    std::string reason;
};

struct RunControls {
    UploadControls upload;
    // The user asked to cancel the order, not only to stop the run.
    std::function<bool()> cancelAsked;
    // Heard when a run was stopped, before its end is decided: may turn the stop into a
    // cancel (the headless client waits for a second Ctrl-C there).
    std::function<UploadEnd(UploadEnd end, const std::string& number)> afterStop;
};

struct OrderRunResult {
    OrderEnd end;
    UploadEnd upload = UploadEnd::Complete; // as the rule took it
    OrderRunFacts facts;
    UploadOutcome outcome;
    bool stopped() const {
        return upload == UploadEnd::Stopped || upload == UploadEnd::CancelAsked;
    }
};

// How the upload ended, as the rule takes it; `reason` learns what happened.
UploadEnd EndOfUpload(const UploadOutcome& upload, bool cancelAsked, std::string* reason);
// The end of a run stopped before its upload began (the stop came first).
UploadEnd EndBeforeUpload(bool cancelAsked, std::string* reason);

// Decides the end, cancels the order on the service when the rule says so and writes the
// state into the history. `facts.reason` learns why a cancel failed.
OrderEnd EndOrderRun(lumetra::net::ILumetraOrder* order,
                     lumetra::net::ILumetraConnection* connection, OrderJournal& journal,
                     UploadEnd upload, Confirmation confirmation, OrderRunFacts& facts);

// The end of an order's upload: a stop may still become a cancel, a complete upload is
// confirmed, and the rule is applied.
OrderRunResult FinishOrderRun(lumetra::net::ILumetraOrder* order,
                              lumetra::net::ILumetraConnection* connection, OrderJournal& journal,
                              UploadEnd end, OrderRunFacts facts, const RunControls& controls);

// Starts the priced `order` on the service once the history can record it (OrderFailure,
// nothing ordered, when it cannot), records it in the history, verifies the card
// (`byCard`), uploads its images and ends it by the rule.
OrderRunResult PlaceOrder(const ServiceSession& session, lumetra::net::ILumetraOrder* order,
                          const CustomerAccount& account, bool byCard, OrderJournal& journal,
                          const RunControls& controls);

// The photos of an unfinished order still to send; OrderFailure when one of them is gone.
std::vector<const PhotoRecord*> PhotosToSend(const OrderRecord& record);
// Takes up the history's `record` on the service, sends `pending` and ends it by the rule.
OrderRunResult ResumeOrder(HistoryOrderSession& run, const OrderRecord& record,
                           const std::vector<const PhotoRecord*>& pending, OrderJournal& journal,
                           const RunControls& controls);
// The user's cancel of the history's unfinished order `number`.
OrderRunResult CancelOrder(HistoryOrderSession& run, const std::string& number,
                           OrderJournal& journal);

} // namespace orbisend
