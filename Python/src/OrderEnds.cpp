#include "OrderEnds.h"

#include "Failures.h"
#include "orbisend/ordering/OrderFailure.h"

namespace lumetra::python {

using orbisend::EndMessage;

namespace {

// The sentence after the reason.
std::string Consequence(EndMessage message, const std::string& n) {
    const std::string quoted = "'" + n + "'";
    switch (message) {
    case EndMessage::Unfinished:
        return "order " + n + " stays unfinished: lumetra.resume(" + quoted +
               ") goes on, lumetra.cancel(" + quoted + ") cancels it";
    case EndMessage::Cancelled:
        return "order " + n + " was cancelled";
    case EndMessage::Refused:
        return "the service refused order " + n + ", and it was cancelled";
    case EndMessage::MayHaveBeenPlaced:
        return "order " + n +
               " may have been placed, so the order history lists it as unknown: look for the "
               "service's confirmation before ordering these photos again; lumetra.resume(" +
               quoted + ") asks the service again and never places it twice";
    case EndMessage::CancelFailed:
        return "order " + n + " could not be cancelled and stays unfinished (lumetra.cancel(" +
               quoted + ") tries again)";
    case EndMessage::Confirmed:
        break;
    }
    return "order " + n + " is confirmed";
}

const char* ClassOf(const orbisend::OrderRunResult& result) {
    if (result.end.message == EndMessage::Refused)
        return "Refused";
    if (result.upload == orbisend::UploadEnd::Failed &&
        orbisend::IsNetworkStatus(result.outcome.status))
        return "NetworkError";
    return "Error";
}

} // namespace

void RaiseUnlessReached(const orbisend::OrderRunResult& result, EndMessage goal,
                        Interruptible& interruptible) {
    const std::string& number = result.facts.number;
    const char* state = orbisend::OrderStateName(result.end.state);
    interruptible.finish([&](py::object& error) {
        error.attr("order") = number;
        error.attr("state") = state;
    });
    if (result.end.message == goal)
        return;
    std::string text = Consequence(result.end.message, number);
    if (!result.facts.reason.empty())
        text = result.facts.reason + "; " + text;
    Raise(ClassOf(result), text, py::dict(py::arg("order") = number, py::arg("state") = state));
}

} // namespace lumetra::python
