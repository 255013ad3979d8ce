// cancel: the user's cancel of an unfinished order, on the service and in the history.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Failure.h"
#include "HistoryOrderArguments.h"
#include "Json.h"
#include "OrderEndReport.h"

#include <ostream>

namespace lumetra::cli {

std::vector<OptionRule> CancelOptions() {
    return HistoryOrderOptionRules();
}

int RunCancel(const Arguments& args, Output& output) {
    if (args.positional().size() != 1)
        throw CliError("cancel needs one order number (lumetra orders lists them)", 2);
    const std::string& number = args.positional()[0];
    orbisend::OrderJournal journal = OpenJournal(output);
    const orbisend::OrderRecord o = orbisend::FindOpenOrder(journal, number, "cancel");
    HistoryOrderSession run(ReadConnectionOptions(args, true), o, CustomerPasswordArgument(args));
    const orbisend::OrderRunResult result = orbisend::CancelOrder(run, number, journal);
    if (result.end.message != orbisend::EndMessage::Cancelled)
        FailWithEnd(result.end, result.facts, output, 1);
    if (output.json)
        output.out << Json::object().set("order", number).set("state", "cancelled").dump() << "\n";
    else
        output.out << "Order " << number << " cancelled.\n";
    return 0;
}

} // namespace lumetra::cli
