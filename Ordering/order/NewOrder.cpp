#include "orbisend/ordering/NewOrder.h"

#include "lumetra/Module.h"
#include "orbisend/ordering/CheckoutOrderItems.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/Walk.h"

#include <filesystem>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// A planned photo as the checkout's items are: both clients fill the order the same way.
CheckoutItem CheckoutItemOf(const PhotoPlan& p) {
    CheckoutItem item;
    item.product = p.product;
    item.pathName = std::filesystem::absolute(p.photo.path).string();
    item.displayName = std::filesystem::path(p.photo.path).filename().string();
    item.quantity = static_cast<std::uint32_t>(p.photo.quantity);
    item.colorCorrection = p.photo.colorCorrection;
    item.whiteBorders = p.photo.whiteBorders;
    item.useVariableWidth = p.photo.variableWidth;
    item.quality = p.quality;
    item.rotation = static_cast<std::int32_t>(p.photo.rotation);
    item.imageSize = {static_cast<std::int32_t>(p.width), static_cast<std::int32_t>(p.height)};
    item.canvas = p.geometry.canvas;
    item.clipRect = p.geometry.clipRect;
    return item;
}

} // namespace

void AddOrderItems(ILumetraOrder* order, const std::vector<PhotoPlan>& plans) {
    std::vector<CheckoutItem> items;
    items.reserve(plans.size());
    for (const PhotoPlan& p : plans)
        items.push_back(CheckoutItemOf(p));
    std::vector<std::size_t> leftOut;
    Check(FillOrderItems(order, items, &leftOut), "cannot fill the order's items");
    if (!leftOut.empty())
        FailPhoto(plans[leftOut.front()].photo.path, "cannot be added to the order");
}

void ChooseDelivery(ILumetraConnection* connection, ILumetraOrder* order, std::optional<LONG> id) {
    ComPtr<ILumetraDeliveryMethodsCollection> methods;
    Check(connection->get_DeliveryMethods(methods.GetAddressOf()), "no delivery methods");
    ComPtr<ILumetraDeliveryMethod> method;
    if (id) {
        if (Failed(methods->Find(*id, method.GetAddressOf())))
            throw OrderFailure("unknown delivery method " + std::to_string(*id));
    } else {
        Check(methods->get_Default(method.GetAddressOf()),
              "the service names no default delivery; give --delivery");
    }
    Check(order->put_DeliveryMethod(method.Get()), "cannot set the delivery method");
}

void ChoosePayment(ILumetraConnection* connection, ILumetraOrder* order, Payment payment) {
    ComPtr<ILumetraPaymentMethodsCollection> methods;
    Check(connection->get_PaymentMethods(methods.GetAddressOf()), "no payment methods");
    LONG type =
        payment == Payment::Card ? ZORV2_PAYMENT_TYPE_CREDIT_CARD : ZORV2_PAYMENT_TYPE_INVOICE;
    ComPtr<ILumetraPaymentMethod> chosen;
    Walk<ILumetraPaymentMethodsCollection, ILumetraPaymentMethod>(
        methods.Get(), [&](ILumetraPaymentMethod* m) {
            if (!chosen && Get(m, &ILumetraPaymentMethod::get_Type, "a payment type") == type)
                chosen = m;
        });
    if (!chosen)
        throw OrderFailure(std::string("the service does not take payment by ") +
                           (payment == Payment::Card ? "card" : "invoice"));
    Check(order->put_PaymentMethod(chosen.Get()), "cannot set the payment method");
}

void SetCard(ILumetraOrder* order, const CardInput& card) {
    ComPtr<ILumetraCreditCard> creditCard;
    Check(CreateInstance("Lumetra.Net.CreditCard", &creditCard), "cannot create the card");
    if (Failed(creditCard->put_Number(card.number)))
        throw OrderFailure("the card number is not valid");
    Check(creditCard->put_ExpMonth(card.expMonth), "the card's expiry month is not valid");
    Check(creditCard->put_ExpYear(card.expYear), "the card's expiry year is not valid");
    Check(creditCard->put_NameOnCard(card.name), "the name on the card is too long");
    Check(order->put_CreditCard(creditCard.Get()), "cannot set the card");
}

std::string VerifyCard(ILumetraConnection* connection, ILumetraOrder* order) {
    HRESULT hr = order->VerifyCC();
    if (Succeeded(hr))
        return {};
    long status = LastServiceStatus(connection);
    if (status == kVerifyDeclined)
        return "the card was declined";
    if (status == kVerifyExpired)
        return "the card has expired";
    return "the card could not be verified (" + FailureReason(hr) + ")";
}

} // namespace orbisend
