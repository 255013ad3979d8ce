#include "orbisend/ordering/NewOrder.h"

#include "lumetra/Module.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/Walk.h"

#include <filesystem>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

void AddOrderItems(ILumetraOrder* order, const std::vector<PhotoPlan>& plans) {
    ComPtr<ILumetraItemsCollection> items;
    Check(order->get_Items(items.GetAddressOf()), "cannot read the order's items");
    for (const PhotoPlan& p : plans) {
        ComPtr<ILumetraItem> item;
        Check(CreateInstance("Lumetra.Net.Item", &item), "cannot create an item");
        Check(item->put_ImagePathName(std::filesystem::absolute(p.photo.path).string()),
              p.photo.path);
        Check(item->put_OptimizationCode(p.photo.colorCorrection
                                             ? ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION
                                             : ZORV2_IMAGE_OPTIMIZATION_NONE),
              p.photo.path);
        Check(item->put_Product(p.product.Get()), p.photo.path);
        Check(item->put_Quantity(p.photo.quantity), p.photo.path);
        Check(item->put_ImageWidth(p.width), p.photo.path);
        Check(item->put_ImageHeight(p.height), p.photo.path);
        Check(item->put_ImageQualityIndex(static_cast<ULONG>(p.quality)), p.photo.path);
        Check(item->put_VariableWidth(p.photo.variableWidth ? 1 : 0), p.photo.path);
        Check(item->put_WhiteBorders(p.photo.whiteBorders ? 1 : 0), p.photo.path);
        Check(item->put_DisplayName(std::filesystem::path(p.photo.path).filename().string()),
              p.photo.path);
        ComPtr<ILumetraItemInternal> internal;
        Check(item.As(&internal), p.photo.path);
        const auto& g = p.geometry;
        net::RECT canvas{g.canvas.left, g.canvas.top, g.canvas.right, g.canvas.bottom};
        net::RECT clip{g.clipRect.left, g.clipRect.top, g.clipRect.right, g.clipRect.bottom};
        Check(internal->SetCanvasRect(&canvas), p.photo.path);
        Check(internal->SetClipRect(&clip), p.photo.path);
        Check(internal->SetRotation(p.photo.rotation), p.photo.path);
        Check(items->Add(item.Get()), "cannot add " + p.photo.path);
    }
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
