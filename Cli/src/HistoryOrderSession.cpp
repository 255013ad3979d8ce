#include "HistoryOrderSession.h"

#include "Failure.h"
#include "SecretFile.h"
#include "lumetra/Module.h"
#include "orbisend/ordering/CustomerSecret.h"

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::OrderRecord;
using orbisend::OrderState;

namespace {

ConnectionOptions OrderConnection(const Arguments& args, const OrderRecord& o) {
    ConnectionOptions options = ReadConnectionOptions(args, true);
    if (options.serviceId && *options.serviceId != o.serviceId)
        throw CliError("order " + o.number + " was placed with service " +
                       std::to_string(o.serviceId));
    options.serviceId = o.serviceId;
    if (options.language.empty())
        options.language = o.language;
    return options;
}

std::string CustomerPassword(const Arguments& args, const OrderRecord& o) {
    if (auto file = args.value("customer-password-file"))
        return ReadSecretFile(*file, "customer password");
    if (o.customerSecret.empty())
        throw CliError("order " + o.number + " belongs to the customer account " + o.customerUser +
                       ": give --customer-password-file");
    std::optional<std::string> kept = orbisend::OpenCustomerPassword(o.customerSecret);
    if (!kept)
        throw CliError("the password kept for the customer account " + o.customerUser +
                       " cannot be opened with this user's key; give --customer-password-file");
    return *kept;
}

// A record without its account is a guest's: only the session that made the order could
// reach it, and no later run can sign in to it.
ComPtr<ILumetraCustomer> SignIn(const Arguments& args, ILumetraConnection* connection,
                                const OrderRecord& o) {
    if (o.customerUser.empty())
        throw CliError("order " + o.number +
                       " was recorded without its customer account (a guest order): no later "
                       "run can sign in to it, so it cannot be finished or cancelled from here; "
                       "the service lets it expire unless it was confirmed");
    ComPtr<ILumetraCustomer> customer;
    Check(connection->FindCustomer(o.customerUser, CustomerPassword(args, o),
                                   customer.GetAddressOf()),
          "cannot sign in the customer " + o.customerUser);
    return customer;
}

} // namespace

std::vector<OptionSpec> HistoryOrderOptionSpecs() {
    auto specs = ConnectionOptionSpecs(true);
    specs.push_back({"customer-password-file", true, "FILE",
                     "password of the customer account the order belongs to (default: the one "
                     "kept for an account the order made)"});
    return specs;
}

orbisend::OrderRecord FindOpenOrder(orbisend::OrderJournal& journal, const std::string& number,
                                    const char* what) {
    if (!journal.history().isOpen())
        throw CliError("there is no order history");
    std::optional<OrderRecord> found = journal.history().find(number);
    if (!found)
        throw CliError("order " + number + " is not in the order history (lumetra orders)");
    if (found->state != OrderState::Unfinished && found->state != OrderState::Unknown)
        throw CliError("order " + number + " is " + orbisend::OrderStateName(found->state) +
                       "; there is nothing to " + what);
    journal.attach(found->id);
    return *found;
}

HistoryOrderSession::HistoryOrderSession(const Arguments& args, const OrderRecord& record)
    : session_(OrderConnection(args, record)) {
    session_.open();
    session_.login();
    customer_ = SignIn(args, connection(), record);
    Check(CreateInstance("Lumetra.Net.Order", &order_), "cannot create the order");
    Check(order_->put_Connection(connection()), "cannot create the order");
    Check(order_->put_Customer(customer_.Get()), "cannot set the customer");
}

} // namespace lumetra::cli
