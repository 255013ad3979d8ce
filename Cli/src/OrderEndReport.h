// How an order's run ends in the headless client, for order, resume and cancel alike: the end
// rule applied (the cancel it asks for done on the service, the history told), then the user
// told in words.
#pragma once

#include "Command.h"
#include "UploadRun.h"
#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/OrderEnd.h"
#include "orbisend/ordering/OrderJournal.h"

#include <string>

namespace lumetra::cli {

struct OrderRunFacts {
    orbisend::OrderRun run = orbisend::OrderRun::New;
    std::string number;
    // What happened, the start of the message: "the upload failed after 1 of 3 images (...)".
    std::string reason;
    // The command for the same photos: shown once the service cancelled a resumed order.
    std::string orderAgain;
};

// How the upload ended, as the rule takes it; `reason` learns what happened.
orbisend::UploadEnd EndOfUpload(const UploadOutcome& upload, std::string* reason);
// The end of a run stopped before its upload began (the signal came first).
orbisend::UploadEnd EndBeforeUpload(std::string* reason);

// Decides the end, cancels the order on the service when the rule says so and writes the
// state into the history. `facts.reason` learns why a cancel failed.
orbisend::OrderEnd EndOrderRun(net::ILumetraOrder* order, net::ILumetraConnection* connection,
                               orbisend::OrderJournal& journal, orbisend::UploadEnd upload,
                               orbisend::Confirmation confirmation, OrderRunFacts& facts);

// The end of an order's upload in order and resume: a stop may still become a cancel, a
// complete upload is confirmed, and a run that does not end confirmed fails (CliError, exit
// 130 for the user's stop or cancel, else 1) after the rule was applied.
void ConfirmOrFail(net::ILumetraOrder* order, net::ILumetraConnection* connection,
                   orbisend::OrderJournal& journal, orbisend::UploadEnd end, OrderRunFacts& facts,
                   Output& output);

// Tells the user how a run that did not reach its goal ended, and fails with `exitCode`
// (CliError). Confirmed and cancelled runs the commands report themselves.
[[noreturn]] void FailWithEnd(const orbisend::OrderEnd& end, const OrderRunFacts& facts,
                              Output& output, int exitCode);

} // namespace lumetra::cli
