// cancel: the user's cancel of an unfinished order, on the service and in the history.
#include "Command.h"
#include "Failure.h"
#include "HistoryOrderSession.h"
#include "Json.h"
#include "OrderEndReport.h"

#include <ostream>

namespace lumetra::cli {

std::vector<OptionSpec> CancelOptions() {
    return HistoryOrderOptionSpecs();
}

int RunCancel(const Arguments& args, Output& output) {
    if (args.positional().size() != 1)
        throw CliError("cancel needs one order number (lumetra orders lists them)", 2);
    const std::string& number = args.positional()[0];
    orbisend::OrderJournal journal = OpenJournal(output);
    const orbisend::OrderRecord o = FindOpenOrder(journal, number, "cancel");
    HistoryOrderSession run(args, o);
    Check(run.order()->Resume(number), "order " + number + " cannot be taken up");

    OrderRunFacts facts{orbisend::OrderRun::Resumed, number, {}, {}};
    orbisend::OrderEnd ended =
        EndOrderRun(run.order(), run.connection(), journal, orbisend::UploadEnd::CancelAsked,
                    orbisend::Confirmation::NotTried, facts);
    if (ended.message != orbisend::EndMessage::Cancelled)
        FailWithEnd(ended, facts, output, 1);
    if (output.json)
        output.out << Json::object().set("order", number).set("state", "cancelled").dump() << "\n";
    else
        output.out << "Order " << number << " cancelled.\n";
    return 0;
}

} // namespace lumetra::cli
