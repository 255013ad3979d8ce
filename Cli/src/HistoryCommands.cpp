// orders and resume: the order history, and finishing an order a stopped run left unfinished.
#include "Command.h"
#include "Failure.h"
#include "Json.h"
#include "MoneyText.h"
#include "SecretFile.h"
#include "ServiceSession.h"
#include "UploadRun.h"
#include "lumetra/Module.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/PrintFileFolder.h"
#include "orbisend/ordering/ResumedOrder.h"

#include <csignal>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::OrderJournal;
using orbisend::OrderRecord;
using orbisend::OrderState;
using orbisend::PhotoRecord;

namespace {

std::atomic<bool> g_stopResume{false};

extern "C" void OnResumeInterrupt(int) {
    g_stopResume = true;
}

// "'/photos/a b.jpg?product=101&quantity=2&white-borders'": one word for a POSIX shell.
std::string ShellWord(const std::string& text) {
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
    return ShellWord(word);
}

std::string OrderAgainCommand(const OrderRecord& o) {
    std::string command = "lumetra order --service " + std::to_string(o.serviceId);
    if (!o.customerUser.empty())
        command += " --customer-user " + ShellWord(o.customerUser) +
                   " --customer-password-file FILE";
    else
        command += " [customer options]";
    for (const PhotoRecord& p : o.photos)
        command += " " + PhotoWord(p);
    return command;
}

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

ComPtr<ILumetraCustomer> SignInCustomer(const Arguments& args, ILumetraConnection* connection,
                                        const OrderRecord& o) {
    if (o.customerUser.empty())
        return {}; // a guest's order: only its own session could reach it
    auto file = args.value("customer-password-file");
    if (!file)
        throw CliError("order " + o.number + " belongs to the customer account " +
                       o.customerUser + ": give --customer-password-file");
    ComPtr<ILumetraCustomer> customer;
    Check(connection->FindCustomer(o.customerUser, ReadSecretFile(*file, "customer password"),
                                   customer.GetAddressOf()),
          "cannot sign in the customer " + o.customerUser);
    return customer;
}

// The service does not hold the order any more: it expired, or was cancelled or confirmed
// elsewhere. Nothing of it can be finished; the same photos can be ordered again.
int Refused(const OrderRecord& o, OrderJournal& journal, Output& output) {
    journal.finish(OrderState::Cancelled);
    std::string again = OrderAgainCommand(o);
    if (output.json)
        output.out << Json::object()
                          .set("order", o.number)
                          .set("state", "expired")
                          .set("orderAgain", again)
                          .dump()
                   << "\n";
    output.err << "lumetra: the service no longer accepts order " << o.number
               << " (it expired or was closed); the order history now lists it as cancelled\n"
               << "lumetra: to order the same photos again: " << again << "\n";
    return 1;
}

} // namespace

OrderJournal OpenJournal(Output& output) {
    return OrderJournal(
        [&err = output.err](const std::string& text) { err << "lumetra: warning: " << text << "\n"; });
}

std::vector<OptionSpec> OrdersOptions() {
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
    output.out << Format("%-12s %-11s %-20s %-20s %6s %14s\n", "NUMBER", "STATE", "PLACED",
                         "SERVICE", "PRINTS", "TOTAL");
    for (const OrderRecord& o : orders) {
        std::string placed = orbisend::IsoTime(o.placedMs);
        output.out << Format("%-12s %-11s %-20s %-20s %6lld %14s", o.number.c_str(),
                             orbisend::OrderStateName(o.state), placed.c_str(),
                             o.serviceName.c_str(), static_cast<long long>(o.prints()),
                             MoneyText(Money{o.total}, o.currency).c_str());
        if (o.state == OrderState::Unfinished)
            output.out << Format("  %zu of %zu images uploaded; lumetra resume %s",
                                 o.acknowledgedCount(), o.photos.size(), o.number.c_str());
        output.out << "\n";
    }
    return 0;
}

std::vector<OptionSpec> ResumeOptions() {
    auto specs = ConnectionOptionSpecs(true);
    specs.push_back({"customer-password-file", true, "FILE",
                     "password of the customer account the order belongs to"});
    specs.push_back({"retries", true, "N",
                     "tries again per image after a network failure (default 12)"});
    specs.push_back({"retry-delay", true, "SECONDS", "between those tries (default 10)"});
    return specs;
}

int RunResume(const Arguments& args, Output& output) {
    if (args.positional().size() != 1)
        throw CliError("resume needs one order number (lumetra orders lists them)", 2);
    const std::string& number = args.positional()[0];
    LONG retries = args.number("retries", 12);
    LONG retryDelay = args.number("retry-delay", 10);
    // A stop leaves the order as it is: unfinished, to be resumed again.
    std::signal(SIGINT, OnResumeInterrupt);
    std::signal(SIGTERM, OnResumeInterrupt);

    OrderJournal journal = OpenJournal(output);
    if (!journal.history().isOpen())
        throw CliError("there is no order history");
    std::optional<OrderRecord> found = journal.history().find(number);
    if (!found)
        throw CliError("order " + number + " is not in the order history (lumetra orders)");
    const OrderRecord& o = *found;
    if (o.state != OrderState::Unfinished)
        throw CliError("order " + number + " is " + orbisend::OrderStateName(o.state) +
                       "; there is nothing to finish");
    journal.attach(o.id);
    std::vector<const PhotoRecord*> pending = orbisend::PendingPhotos(o);
    for (const PhotoRecord* p : pending) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p->path, ec))
            throw CliError(p->path + ": the photo is gone, so order " + number +
                           " cannot be finished");
    }

    ConnectionOptions options = ReadConnectionOptions(args, true);
    if (options.serviceId && *options.serviceId != o.serviceId)
        throw CliError("order " + number + " was placed with service " +
                       std::to_string(o.serviceId));
    options.serviceId = o.serviceId;
    if (options.language.empty())
        options.language = o.language;
    ServiceSession session(options);
    session.open();
    session.login();
    ILumetraConnection* connection = session.connection();
    ComPtr<ILumetraCustomer> customer = SignInCustomer(args, connection, o);

    ComPtr<ILumetraOrder> order;
    Check(CreateInstance("Lumetra.Net.Order", &order), "cannot create the order");
    Check(order->put_Connection(connection), "cannot create the order");
    if (customer)
        Check(order->put_Customer(customer.Get()), "cannot set the customer");
    std::string problem;
    if (Failed(orbisend::TakeUpOrder(connection, order.Get(), o, &problem)))
        throw CliError(problem);

    const std::string goOn = "; order " + number + " stays unfinished (lumetra resume " +
                             number + " goes on)";
    UploadOutcome upload;
    upload.status = S_OK;
    upload.aborted = g_stopResume;
    if (!pending.empty() && !upload.aborted) {
        orbisend::PrintFileFolder folder;
        if (folder.Path().empty())
            throw CliError("cannot make a working folder for the print files");
        bool progress = output.terminal && !output.json && isatty(STDERR_FILENO);
        upload = UploadOrderImages(order.Get(), folder.Path(), retries, retryDelay, progress,
                                   g_stopResume, journal);
    }
    if (upload.aborted)
        throw CliError("interrupted" + goOn, 130);
    if (Failed(upload.status)) {
        if (upload.refused)
            return Refused(o, journal, output);
        throw CliError(Format("the upload failed after %u of %u images (%s)", upload.uploaded,
                              upload.images, FailureReason(upload.status).c_str()) +
                       goOn);
    }
    if (HRESULT hr = order->Confirm(); Failed(hr)) {
        LONG status = 0;
        connection->get_LastZORVStatus(&status);
        if (status != 0)
            return Refused(o, journal, output);
        throw CliError("order " + number + " could not be confirmed (" + FailureReason(hr) +
                       ")" + goOn);
    }
    journal.finish(OrderState::Confirmed);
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
