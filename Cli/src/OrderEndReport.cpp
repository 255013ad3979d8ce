#include "OrderEndReport.h"

#include "Failure.h"
#include "Interrupts.h"
#include "Json.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/CarryOutOrderEnd.h"

#include <ostream>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::CancelResult;
using orbisend::Confirmation;
using orbisend::EndMessage;
using orbisend::OrderEnd;
using orbisend::UploadEnd;

namespace {

LONG LastServiceStatus(ILumetraConnection* connection) {
    LONG status = 0;
    connection->get_LastZORVStatus(&status);
    return status;
}

// The sentence after the reason; none for a goal reached.
std::string Consequence(EndMessage message, const std::string& n) {
    switch (message) {
    case EndMessage::Unfinished:
        return "order " + n + " stays unfinished (lumetra resume " + n +
               " goes on); lumetra cancel " + n + " cancels it";
    case EndMessage::Cancelled:
        return "order " + n + " was cancelled";
    case EndMessage::Refused:
        return "the service refused order " + n + ", and it was cancelled";
    case EndMessage::MayHaveBeenPlaced:
        return "order " + n +
               " may have been placed, so the order history lists it as unknown. Before "
               "ordering these photos again, look for the service's confirmation of order " +
               n + " or ask the service; lumetra resume " + n +
               " asks the service again and never places it twice";
    case EndMessage::CancelFailed:
        return "order " + n + " could not be cancelled and stays unfinished (lumetra cancel " + n +
               " tries again)";
    case EndMessage::Confirmed:
        break;
    }
    return "order " + n + " is confirmed";
}

// How long a second Ctrl-C after the first still cancels the order.
constexpr std::chrono::milliseconds kSecondInterruptWindow{3000};

UploadEnd OfferCancel(UploadEnd end, const std::string& number, Output& output) {
    if (end != UploadEnd::Stopped || !StoppedAtTheKeyboard())
        return end;
    output.err << "lumetra: upload stopped; order " << number
               << " stays unfinished. Press Ctrl-C again within "
               << kSecondInterruptWindow.count() / 1000 << " seconds to cancel it.\n"
               << std::flush;
    return AwaitSecondInterrupt(kSecondInterruptWindow) ? UploadEnd::CancelAsked : end;
}

// The confirmation asked of the service, as the rule takes it; `reason` learns why it failed.
Confirmation ConfirmOnService(ILumetraOrder* order, ILumetraConnection* connection,
                              std::string* reason) {
    HRESULT hr = order->Confirm();
    Confirmation confirmation =
        orbisend::ConfirmationFrom(Succeeded(hr), LastServiceStatus(connection));
    if (Failed(hr))
        *reason = confirmation == Confirmation::AnswerLost
                      ? "the answer to the confirmation was lost (" + FailureReason(hr) + ")"
                      : "the confirmation failed (" + FailureReason(hr) + ")";
    return confirmation;
}

} // namespace

UploadEnd EndOfUpload(const UploadOutcome& upload, std::string* reason) {
    if (upload.aborted) {
        *reason = "upload interrupted";
        return CancelRequested() ? UploadEnd::CancelAsked : UploadEnd::Stopped;
    }
    if (Failed(upload.status)) {
        *reason = Format("the upload failed after %u of %u images (%s)", upload.uploaded,
                         upload.images, FailureReason(upload.status).c_str());
        return UploadEnd::Failed;
    }
    return UploadEnd::Complete;
}

UploadEnd EndBeforeUpload(std::string* reason) {
    *reason = "interrupted";
    return CancelRequested() ? UploadEnd::CancelAsked : UploadEnd::Stopped;
}

OrderEnd EndOrderRun(ILumetraOrder* order, ILumetraConnection* connection,
                     orbisend::OrderJournal& journal, orbisend::UploadEnd upload,
                     Confirmation confirmation, OrderRunFacts& facts) {
    auto cancelOnService = [&] {
        HRESULT hr = order->Cancel();
        CancelResult cancel =
            orbisend::CancelResultFrom(Succeeded(hr), LastServiceStatus(connection));
        if (cancel != CancelResult::Done)
            facts.reason += (facts.reason.empty() ? "" : "; ") +
                            std::string("the cancel failed (") + FailureReason(hr) + ")";
        return cancel;
    };
    return orbisend::CarryOutOrderEnd(facts.run, upload, confirmation, cancelOnService, journal);
}

void ConfirmOrFail(ILumetraOrder* order, ILumetraConnection* connection,
                   orbisend::OrderJournal& journal, UploadEnd end, OrderRunFacts& facts,
                   Output& output) {
    end = OfferCancel(end, facts.number, output);
    Confirmation confirmation = Confirmation::NotTried;
    if (end == UploadEnd::Complete)
        confirmation = ConfirmOnService(order, connection, &facts.reason);
    OrderEnd ended = EndOrderRun(order, connection, journal, end, confirmation, facts);
    if (ended.message != EndMessage::Confirmed)
        FailWithEnd(ended, facts, output,
                    end == UploadEnd::Stopped || end == UploadEnd::CancelAsked ? 130 : 1);
}

void FailWithEnd(const OrderEnd& end, const OrderRunFacts& facts, Output& output, int exitCode) {
    std::string text = Consequence(end.message, facts.number);
    if (!facts.reason.empty())
        text = facts.reason + "; " + text;
    bool again = end.message == EndMessage::Refused && facts.run == orbisend::OrderRun::Resumed &&
                 !facts.orderAgain.empty();
    if (output.json) {
        Json answer = Json::object()
                          .set("order", facts.number)
                          .set("state", orbisend::OrderStateName(end.state))
                          .set("message", text);
        if (again)
            answer.set("orderAgain", facts.orderAgain);
        output.out << answer.dump() << "\n";
    }
    if (!again)
        throw CliError(text, exitCode);
    output.err << "lumetra: " << text << "\n";
    throw CliError("to order the same photos again: " + facts.orderAgain, exitCode);
}

} // namespace lumetra::cli
