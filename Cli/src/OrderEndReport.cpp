#include "OrderEndReport.h"

#include "Failure.h"
#include "Interrupts.h"
#include "Json.h"
#include "UploadProgressLine.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/CarryOutOrderEnd.h"

#include <ostream>
#include <unistd.h>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::EndMessage;
using orbisend::OrderEnd;
using orbisend::UploadEnd;

namespace {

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

} // namespace

orbisend::RunControls TerminalRunControls(LONG retries, LONG secondsBetweenRetries,
                                          Output& output) {
    orbisend::RunControls controls;
    controls.upload.retries = retries;
    controls.upload.secondsBetweenRetries = secondsBetweenRetries;
    controls.upload.stop = &StopRequested();
    if (output.terminal && !output.json && isatty(STDERR_FILENO))
        controls.upload.progress = TerminalProgress();
    controls.cancelAsked = [] { return CancelRequested(); };
    controls.afterStop = [&output](UploadEnd end, const std::string& number) {
        return OfferCancel(end, number, output);
    };
    return controls;
}

void ConfirmedOrFail(const orbisend::OrderRunResult& result, Output& output,
                     const std::string& orderAgain) {
    if (result.end.message != EndMessage::Confirmed)
        FailWithEnd(result.end, result.facts, output, result.stopped() ? 130 : 1, orderAgain);
}

void FailWithEnd(const OrderEnd& end, const OrderRunFacts& facts, Output& output, int exitCode,
                 const std::string& orderAgain) {
    std::string text = Consequence(end.message, facts.number);
    if (!facts.reason.empty())
        text = facts.reason + "; " + text;
    bool again = end.message == EndMessage::Refused && facts.run == orbisend::OrderRun::Resumed &&
                 !orderAgain.empty();
    if (output.json) {
        Json answer = Json::object()
                          .set("order", facts.number)
                          .set("state", orbisend::OrderStateName(end.state))
                          .set("message", text)
                          .set("error", text)
                          .set("code", std::string("order-") + orbisend::OrderStateName(end.state));
        if (again)
            answer.set("orderAgain", orderAgain);
        output.out << answer.dump() << "\n";
    }
    if (!again)
        throw CliError(text, exitCode, output.json);
    output.err << "lumetra: " << text << "\n";
    throw CliError("to order the same photos again: " + orderAgain, exitCode, output.json);
}

} // namespace lumetra::cli
