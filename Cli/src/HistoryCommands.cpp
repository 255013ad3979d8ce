// orders and resume: the order history, and finishing an order a stopped run left unfinished.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Failure.h"
#include "HistoryOrderArguments.h"
#include "Interrupts.h"
#include "Json.h"
#include "MoneyText.h"
#include "OrderEndReport.h"
#include "TextTable.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/OrderJournal.h"

#include <ostream>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::OrderJournal;
using orbisend::OrderRecord;
using orbisend::OrderState;
using orbisend::PhotoRecord;
using orbisend::UploadOutcome;

namespace {

// "'/photos/a b.jpg?product=101&quantity=2&white-borders'": one word for a POSIX shell.
std::string ShellWord(const std::string& text) {
    // Within single quotes a shell treats only the quote itself as special. Each one closes the
    // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string PhotoWord(const PhotoRecord& p) {
    std::string word = p.path + "?product=" + std::to_string(p.productId) +
                       "&quantity=" + std::to_string(p.quantity);
    if (p.whiteBorders)
        word += "&white-borders";
    if (p.colorCorrection)
        word += "&color-correction";
    if (p.variableWidth)
        word += "&variable-width";
    if (p.rotation != 0)
        word += "&rotate=" + std::to_string(p.rotation);
    return ShellWord(word);
}

std::string OrderAgainCommand(const OrderRecord& o) {
    std::string command = "lumetra order --service " + std::to_string(o.serviceId);
    if (!o.customerUser.empty())
        command +=
            " --customer-user " + ShellWord(o.customerUser) + " --customer-password-file FILE";
    else
        command += " [customer options]";
    for (const PhotoRecord& p : o.photos)
        command += " " + PhotoWord(p);
    return command;
}

// "uploaded" appears at two levels: a count for the whole order and a yes or no for each photo.
Json OrderJson(const OrderRecord& o) {
    Json photos = Json::array();
    for (const PhotoRecord& p : o.photos)
        photos.push(Json::object()
                        .set("path", p.path)
                        .set("product", p.productId)
                        .set("productName", p.productName)
                        .set("quantity", p.quantity)
                        .set("uploaded", p.acknowledged()));
    return Json::object()
        .set("number", o.number)
        .set("state", orbisend::OrderStateName(o.state))
        .set("placed", orbisend::IsoTime(o.placedMs))
        .set("service", o.serviceName)
        .set("serviceId", o.serviceId)
        .set("prints", static_cast<long long>(o.prints()))
        .set("total", MoneyAmount(Money{o.total}))
        .set("currency", o.currency)
        .set("images", static_cast<unsigned long>(o.photos.size()))
        .set("uploaded", static_cast<unsigned long>(o.acknowledgedCount()))
        .set("photos", photos);
}

// What the user can do about an order that is not done.
std::string OrderNote(const OrderRecord& o) {
    if (o.state == OrderState::Unfinished)
        return Format("%zu of %zu images uploaded; lumetra resume %s", o.acknowledgedCount(),
                      o.photos.size(), o.number.c_str());
    if (o.state == OrderState::Unknown)
        return Format("may have been placed: check it before ordering again (lumetra resume %s "
                      "asks the service)",
                      o.number.c_str());
    return {};
}

} // namespace

OrderJournal OpenJournal(Output& output) {
    return OrderJournal([&err = output.err](const std::string& text) {
        err << "lumetra: warning: " << text << "\n";
    });
}

std::vector<OptionRule> OrdersOptions() {
    return {};
}

int RunOrders(const Arguments& args, Output& output) {
    if (!args.positional().empty())
        throw CliError("orders takes no words, only options", 2);
    OrderJournal journal = OpenJournal(output);
    if (!journal.history().isOpen() && !output.json)
        throw CliError("there is no order history");
    std::vector<OrderRecord> orders = journal.history().orders();
    if (output.json) {
        Json list = Json::array();
        for (const OrderRecord& o : orders)
            list.push(OrderJson(o));
        output.out << list.dump() << "\n";
        return 0;
    }
    if (orders.empty()) {
        output.out << "No orders yet.\n";
        return 0;
    }
    using Align = TextTable::Align;
    TextTable table({Align::Left, Align::Left, Align::Left, Align::Left, Align::Right, Align::Right,
                     Align::Left});
    table.add({"NUMBER", "STATE", "PLACED", "SERVICE", "PRINTS", "TOTAL"});
    for (const OrderRecord& o : orders)
        table.add({o.number, orbisend::OrderStateName(o.state), orbisend::IsoTime(o.placedMs),
                   o.serviceName, std::to_string(o.prints()), MoneyText(Money{o.total}, o.currency),
                   OrderNote(o)});
    output.out << table.text();
    return 0;
}

std::vector<OptionRule> ResumeOptions() {
    auto options = HistoryOrderOptionRules();
    options.push_back(
        {"retries", true, "N", "tries again per image after a network failure (default 12)"});
    options.push_back({"retry-delay", true, "SECONDS", "between those tries (default 10)"});
    return options;
}

int RunResume(const Arguments& args, Output& output) {
    if (args.positional().size() != 1)
        throw CliError("resume needs one order number (lumetra orders lists them)", 2);
    const std::string& number = args.positional()[0];
    LONG retries = args.number("retries", 12);
    LONG retryDelay = args.number("retry-delay", 10);
    CatchInterrupts();

    OrderJournal journal = OpenJournal(output);
    const OrderRecord o = orbisend::FindOpenOrder(journal, number, "finish");
    const std::vector<const PhotoRecord*> pending = orbisend::PhotosToSend(o);
    HistoryOrderSession run(ReadConnectionOptions(args, true), o, CustomerPasswordArgument(args));
    const orbisend::OrderRunResult result = orbisend::ResumeOrder(
        run, o, pending, journal, TerminalRunControls(retries, retryDelay, output));
    ConfirmedOrFail(result, output, OrderAgainCommand(o));
    const UploadOutcome& upload = result.outcome;
    std::size_t before = o.photos.size() - pending.size();
    if (output.json) {
        output.out << Json::object()
                          .set("order", number)
                          .set("state", "confirmed")
                          .set("images", upload.uploaded)
                          .set("uploadedBefore", static_cast<unsigned long>(before))
                          .dump()
                   << "\n";
    } else {
        output.out << "Order " << number << " confirmed: " << upload.uploaded
                   << " images uploaded now, " << before << " before.\n";
    }
    return 0;
}

} // namespace lumetra::cli
