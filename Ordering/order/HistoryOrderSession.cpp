#include "orbisend/ordering/HistoryOrderSession.h"

#include "lumetra/Module.h"
#include "orbisend/ordering/CustomerSecret.h"
#include "orbisend/ordering/OrderFailure.h"

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

ConnectionOptions OrderConnection(ConnectionOptions options, const OrderRecord& o) {
    if (options.serviceId && *options.serviceId != o.serviceId)
        throw OrderFailure("order " + o.number + " was placed with service " +
                           std::to_string(o.serviceId));
    options.serviceId = o.serviceId;
    if (options.language.empty())
        options.language = o.language;
    return options;
}

std::string CustomerPassword(const std::optional<std::string>& given, const OrderRecord& o) {
    if (given)
        return *given;
    if (o.customerSecret.empty())
        throw OrderFailure("order " + o.number + " belongs to the customer account " +
                           o.customerUser + ": give --customer-password-file");
    std::optional<std::string> kept = OpenCustomerPassword(o.customerSecret);
    if (!kept)
        throw OrderFailure("the password kept for the customer account " + o.customerUser +
                           " cannot be opened with this user's key; give --customer-password-file");
    return *kept;
}

// A record without its account is a guest's: only the session that made the order could
// reach it, and no later run can sign in to it.
ComPtr<ILumetraCustomer> SignIn(const std::optional<std::string>& password,
                                ILumetraConnection* connection, const OrderRecord& o) {
    if (o.customerUser.empty())
        throw OrderFailure(
            "order " + o.number +
            " was recorded without its customer account (a guest order): no later "
            "run can sign in to it, so it cannot be finished or cancelled from here; "
            "the service lets it expire unless it was confirmed");
    ComPtr<ILumetraCustomer> customer;
    Check(connection->FindCustomer(o.customerUser, CustomerPassword(password, o),
                                   customer.GetAddressOf()),
          "cannot sign in the customer " + o.customerUser, connection);
    return customer;
}

} // namespace

OrderRecord FindOpenOrder(OrderJournal& journal, const std::string& number, const char* what) {
    if (!journal.history().isOpen())
        throw OrderFailure("there is no order history");
    std::optional<OrderRecord> found = journal.history().find(number);
    if (!found)
        throw OrderFailure("order " + number + " is not in the order history (lumetra orders)");
    if (found->state != OrderState::Unfinished && found->state != OrderState::Unknown)
        throw OrderFailure("order " + number + " is " + OrderStateName(found->state) +
                           "; there is nothing to " + what);
    journal.attach(found->id);
    return *found;
}

HistoryOrderSession::HistoryOrderSession(ConnectionOptions options, const OrderRecord& record,
                                         std::optional<std::string> customerPassword)
    : session_(OrderConnection(std::move(options), record)) {
    session_.open();
    session_.login();
    customer_ = SignIn(customerPassword, connection(), record);
    Check(CreateInstance("Lumetra.Net.Order", &order_), "cannot create the order");
    Check(order_->put_Connection(connection()), "cannot create the order");
    Check(order_->put_Customer(customer_.Get()), "cannot set the customer");
}

} // namespace orbisend
