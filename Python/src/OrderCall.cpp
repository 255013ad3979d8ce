#include "OrderCall.h"

#include "OrderEnds.h"
#include "lumetra/Module.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/Walk.h"

#include <pybind11/stl.h>

namespace lumetra::python {

using namespace lumetra::net;
using orbisend::Check;
using orbisend::Get;

namespace {

OrderSummary ReadSummary(ILumetraOrder* order) {
    OrderSummary s;
    ComPtr<ILumetraOrderBreakdownCollection> breakdown;
    Check(order->get_Breakdown(breakdown.GetAddressOf()), "cannot read the price breakdown");
    orbisend::Walk<ILumetraOrderBreakdownCollection, ILumetraOrderBreak>(
        breakdown.Get(), [&](ILumetraOrderBreak* row) {
            s.breakdown.push_back(
                {Get(row, &ILumetraOrderBreak::get_Name, "a breakdown row"),
                 Get(row, &ILumetraOrderBreak::get_Quantity, "a breakdown row"),
                 Get(row, &ILumetraOrderBreak::get_UnitPrice, "a breakdown row").int64,
                 Get(row, &ILumetraOrderBreak::get_TotalPrice, "a breakdown row").int64});
        });
    s.delivery = Get(order, &ILumetraOrder::get_DeliveryPrice, "the delivery price").int64;
    s.discount = Get(order, &ILumetraOrder::get_PromoDiscountAmount, "the discount").int64;
    s.tax = Get(order, &ILumetraOrder::get_TaxAmount, "the tax").int64;
    s.total = Get(order, &ILumetraOrder::get_TotalPrice, "the total").int64;
    return s;
}

} // namespace

py::list OrderSummary::rows() const {
    py::list list;
    for (const Row& r : breakdown)
        list.append(py::dict(py::arg("name") = r.name, py::arg("quantity") = r.quantity,
                             py::arg("unit_price") = r.unit, py::arg("total") = r.total));
    return list;
}

OrderCall::OrderCall(const OrderRequest& request)
    : choices_(PhotoChoicesFrom(request.photos)), delivery_(request.delivery),
      promo_(request.promo), retries_(request.retries), retryDelay_(request.retryDelay),
      interruptible_(request.progress) {
    const auto& [fields, user, password] = request.customer;
    customer_.fields = fields;
    customer_.userName = user;
    customer_.password = password;
    if (request.card) {
        const auto& [number, month, year, name] = *request.card;
        card_ = orbisend::CardInput{number, month, year, name};
    }
}

void OrderCall::prepare(orbisend::ServiceSession& session) {
    ILumetraConnection* connection = session.connection();
    currency_ = session.currency();
    std::vector<orbisend::PhotoPlan> plans = orbisend::PlanPhotos(choices_, connection);
    if (promo_)
        orbisend::CheckPromotion(connection, *promo_);
    account_ = orbisend::PrepareCustomer(connection, customer_);
    ILumetraCustomer* customer = account_.customer.Get();
    if (promo_)
        Check(customer->put_PromoCode(*promo_), "the promotion code is too long");

    Check(CreateInstance("Lumetra.Net.Order", &order_), "cannot create the order");
    Check(order_->put_Connection(connection), "cannot create the order");
    Check(order_->put_Customer(customer), "cannot set the customer");
    orbisend::AddOrderItems(order_.Get(), plans);
    orbisend::ChooseDelivery(connection, order_.Get(), delivery_);
    orbisend::ChoosePayment(connection, order_.Get(),
                            card_ ? orbisend::Payment::Card : orbisend::Payment::Invoice);
    if (card_)
        orbisend::SetCard(order_.Get(), *card_);
    Check(order_->Calculate(), "the service could not price the order", connection);
    summary_ = ReadSummary(order_.Get());
}

void OrderCall::checkInterrupt() {
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
}

void OrderCall::place(orbisend::ServiceSession& session) {
    orbisend::OrderJournal journal([this](const std::string& text) { interruptible_.warn(text); });
    result_ = orbisend::PlaceOrder(session, order_.Get(), account_, card_.has_value(), journal,
                                   interruptible_.controls(retries_, retryDelay_));
    account_.customer->put_PromoCode("");
}

py::dict OrderCall::answer() {
    RaiseUnlessReached(result_, orbisend::EndMessage::Confirmed, interruptible_);
    return py::dict(py::arg("number") = result_.facts.number, py::arg("state") = "confirmed",
                    py::arg("currency") = currency_, py::arg("total") = summary_.total,
                    py::arg("delivery") = summary_.delivery,
                    py::arg("discount") = summary_.discount, py::arg("tax") = summary_.tax,
                    py::arg("rows") = summary_.rows(),
                    py::arg("images") = result_.outcome.uploaded);
}

} // namespace lumetra::python
