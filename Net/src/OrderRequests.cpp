// The order requests of a connection: pricing (CalcOrder), placement
// (StartOrder, AddOrderItems), later choices, card verification, and the
// end of an order (ClearOrder, CancelOrder, ConfirmOrder).
#include "Connection.h"
#include "CustomerInternal.h"
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "form/FormDataEncoder.h"
#include "lumetra/Text.h"
#include "order/OrderInternal.h"
#include "order/OrderItems.h"
#include "order/PricingAnswer.h"

#include <cstdio>
#include <string.h>

namespace lumetra::net {

namespace {

// Passed to ReportMessage beside the method name to tell the places of a report apart. The values
// are shared between methods: 3 is used by CalculateOrder and AddOrderItems, 4 by SendOrderMethod
// and VerifyCC.
enum Site { kSiteEncoder = 2, kSiteNoItems = 3, kSiteMethod = 4, kSiteCard = 5 };

std::string E(const std::string& value) {
    return EncodeQueryValue(value);
}

// The IDs of the order's delivery and payment methods, when it has them.
struct OrderMethods {
    // Optional rather than a plain number, so that an ID of 0 is not mistaken for a missing
    // method: a stored 0 is still sent, as "&did=0".
    std::optional<LONG> deliveryId;
    std::optional<LONG> paymentId;
};

// A getter that fails or yields null means that the order has no such method, and the field stays
// empty. Once a method exists, though, failing to read its ID is an error and ends the call.
HRESULT ReadOrderMethods(ILumetraOrder* order, OrderMethods* methods) {
    ComPtr<ILumetraDeliveryMethod> delivery;
    if (Succeeded(order->get_DeliveryMethod(delivery.GetAddressOf())) && delivery) {
        LONG id = 0;
        HRESULT hr = delivery->get_ID(&id);
        if (Failed(hr))
            return hr;
        methods->deliveryId = id;
    }
    ComPtr<ILumetraPaymentMethod> payment;
    if (Succeeded(order->get_PaymentMethod(payment.GetAddressOf())) && payment) {
        LONG id = 0;
        HRESULT hr = payment->get_ID(&id);
        if (Failed(hr))
            return hr;
        methods->paymentId = id;
    }
    return S_OK;
}

// The customer and the promotion code of an order; the customer is required.
HRESULT ReadOrderCustomer(ILumetraOrder* order, ComPtr<ILumetraCustomer>* customer,
                          std::string* userName, std::string* promoCode) {
    // The reference goes into the caller's smart pointer, which keeps the customer alive for the
    // later hand-over of the promotion description.
    HRESULT hr = order->get_Customer(customer->GetAddressOf());
    if (Failed(hr))
        return hr;
    // A getter that succeeds without a customer counts as a failure too, so callers can use the
    // pointer after S_OK without a check of their own.
    if (!*customer)
        return E_UNEXPECTED;
    // AddOrderItems passes null here because its form carries no user name.
    if (userName && Failed(hr = (*customer)->get_UserName(userName)))
        return hr;
    return (*customer)->get_PromoCode(promoCode);
}

// "&ccnbr=...&ccexp=...&ccholder=...", made in secret text only.
SecretText CardQuery(std::string_view number, LONG year, LONG month, std::string_view holder) {
    char expiry[32];
    std::snprintf(expiry, sizeof expiry, "%02d%02d", static_cast<int>(year),
                  static_cast<int>(month));
    expiry[7] = '\0';
    SecretText query;
    query.append("&ccnbr=").append(number).append("&ccexp=").append(expiry).append("&ccholder=");
    AppendQueryValue(holder, &query);
    explicit_bzero(expiry, sizeof expiry);
    return query;
}

// Returns the getter's own error when the product cannot be had, which ends the whole order
// request before it is sent.
HRESULT ProductIdOf(ILumetraItem* item, LONG* id) {
    ComPtr<ILumetraProduct> product;
    HRESULT hr = item->get_Product(product.GetAddressOf());
    if (Failed(hr))
        return hr;
    return product->get_ID(id);
}

} // namespace

HRESULT CLumetraConnection::NewEncoder(const char* method,
                                       ComPtr<ILumetraFormDataEncoder>* encoder) {
    HRESULT hr = CreateFormDataEncoder(ILumetraFormDataEncoder::kIID,
                                       reinterpret_cast<void**>(encoder->GetAddressOf()));
    // A success code with an empty pointer is turned into E_OUTOFMEMORY, so S_OK means there is an
    // encoder to use. The report is made here, and callers just pass the code on.
    if (Failed(hr) || !*encoder) {
        ReportMessage(MSG_CANNOT_CREATE_ENCODER, method, kSiteEncoder);
        return Failed(hr) ? hr : E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CLumetraConnection::HandOverPromoDescription(ILumetraCustomer* customer,
                                                     const std::string& description) {
    // Storing the description is possible only through the internal interface. Whatever code the
    // query fails with, the caller sees E_NOINTERFACE.
    ComPtr<ILumetraCustomerInternal> internal;
    if (Failed(ComPtr<ILumetraCustomer>(customer).As(&internal)))
        return E_NOINTERFACE;
    return internal->SetPromoDescription(description);
}

HRESULT CLumetraConnection::CalculateOrder(ILumetraOrder* order) {
    return OrderRequest("CalculateOrder", order, [&] {
        ComPtr<ILumetraOrderInternal> internal;
        if (Failed(ComPtr<ILumetraOrder>(order).As(&internal)))
            return E_INVALIDARG;
        ComPtr<ILumetraFormDataEncoder> body;
        HRESULT hr = NewEncoder("CalculateOrder", &body);
        if (Failed(hr))
            return hr;

        if (Failed(hr = body->AppendText("sid", sessionId_)))
            return hr;
        // Pricing without a delivery method is fine: the service leaves it out.
        ComPtr<ILumetraDeliveryMethod> delivery;
        if (Succeeded(order->get_DeliveryMethod(delivery.GetAddressOf())) && delivery) {
            LONG id = 0;
            if (Failed(hr = delivery->get_ID(&id)))
                return hr;
            if (Failed(hr = body->AppendInt("did", id)))
                return hr;
        }
        ComPtr<ILumetraCustomer> customer;
        std::string userName, promo;
        if (Failed(hr = ReadOrderCustomer(order, &customer, &userName, &promo)))
            return hr;
        const bool promoSent = !promo.empty();
        if (promoSent) {
            if (Failed(hr = body->AppendText("promo", promo)))
                return hr;
            if (Failed(hr = body->AppendText("username", userName)))
                return hr;
        }
        std::vector<ComPtr<ILumetraItem>> items;
        if (Failed(hr = ReadOrderItems(order, &items)))
            return hr;
        if (Failed(hr = body->AppendInt("count", static_cast<LONG>(items.size()))))
            return hr;
        if (items.empty()) {
            ReportMessage(MSG_NO_ITEMS, "CalculateOrder", kSiteNoItems);
            return E_UNEXPECTED;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            LONG productId = 0, quantity = 0;
            if (Failed(hr = ProductIdOf(items[i].Get(), &productId)))
                return hr;
            if (Failed(hr = items[i]->get_Quantity(&quantity)))
                return hr;
            if (Failed(hr = body->AppendInt(Format("pid%zu", i + 1), productId)))
                return hr;
            if (Failed(hr = body->AppendInt(Format("qty%zu", i + 1), quantity)))
                return hr;
        }

        Request request("CalculateOrder", "CalcOrder");
        request.body = body.Get();
        XmlDocument answer;
        if (Failed(hr = RunRequest(request, &answer)))
            return hr;
        // Read before anything is stored: a failure leaves the order as it was.
        if (Failed(hr = CheckPricingAnswer(answer)))
            return hr;
        std::string description;
        if (promoSent && Failed(hr = ReadNodeText(answer.asNode(), "/CalcOrder/PromoDescription",
                                                  true, &description)))
            return hr;
        if (Failed(hr = internal->SetCalculationDocument(answer)))
            return hr;
        return promoSent ? HandOverPromoDescription(customer.Get(), description) : S_OK;
    });
}

HRESULT CLumetraConnection::StartOrder(ILumetraOrder* order) {
    return OrderRequest("StartOrder", order, [&] {
        ComPtr<ILumetraOrderInternal> internal;
        if (Failed(ComPtr<ILumetraOrder>(order).As(&internal)))
            return E_INVALIDARG;
        OrderMethods methods;
        HRESULT hr = ReadOrderMethods(order, &methods);
        if (Failed(hr))
            return hr;
        ComPtr<ILumetraCustomer> customer;
        std::string userName, promo;
        if (Failed(hr = ReadOrderCustomer(order, &customer, &userName, &promo)))
            return hr;

        std::string query = "?sid=" + sessionId_ + "&username=" + E(userName);
        if (!promo.empty())
            query += ("&promo=" + E(promo)).substr(0, kShortQueryLength);
        if (methods.deliveryId)
            query += Format("&did=%d", *methods.deliveryId);
        if (methods.paymentId)
            query += Format("&payid=%d", *methods.paymentId);

        Request request("StartOrder", "StartOrder", std::move(query));
        XmlDocument answer;
        if (Failed(hr = RunRequest(request, &answer)))
            return hr;
        // Every later request of the order carries this id back in its query.
        std::string orderId;
        if (Failed(hr = ReadNodeIdentifier(answer.asNode(), "/StartOrder/OrderId", true, &orderId)))
            return hr;
        std::string description;
        if (!promo.empty() &&
            Failed(hr = ReadNodeText(answer.asNode(), "/StartOrder/PromoDescription", true,
                                     &description)))
            return hr;
        if (Failed(hr = internal->SetStartDocument(answer)))
            return hr;
        return promo.empty() ? S_OK : HandOverPromoDescription(customer.Get(), description);
    });
}

HRESULT CLumetraConnection::AddOrderItems(ILumetraOrder* order) {
    return OrderRequest("AddOrderItems", order, [&] {
        ComPtr<ILumetraOrderInternal> internal;
        if (Failed(ComPtr<ILumetraOrder>(order).As(&internal)))
            return E_INVALIDARG;
        ComPtr<ILumetraFormDataEncoder> body;
        HRESULT hr = NewEncoder("AddOrderItems", &body);
        if (Failed(hr))
            return hr;

        std::string orderId;
        if (Failed(hr = body->AppendText("sid", sessionId_)))
            return hr;
        if (Failed(hr = order->get_ID(&orderId)))
            return hr;
        if (Failed(hr = body->AppendText("orderid", orderId)))
            return hr;
        OrderMethods methods;
        if (Failed(hr = ReadOrderMethods(order, &methods)))
            return hr;
        if (methods.deliveryId && Failed(hr = body->AppendInt("did", *methods.deliveryId)))
            return hr;
        if (methods.paymentId && Failed(hr = body->AppendInt("payid", *methods.paymentId)))
            return hr;
        if (Failed(hr = body->AppendInt("calc", 1)))
            return hr;
        ComPtr<ILumetraCustomer> customer;
        std::string promo;
        if (Failed(hr = ReadOrderCustomer(order, &customer, nullptr, &promo)))
            return hr;
        if (!promo.empty() && Failed(hr = body->AppendText("promo", promo)))
            return hr;
        std::vector<ComPtr<ILumetraItem>> items;
        if (Failed(hr = ReadOrderItems(order, &items)))
            return hr;
        if (Failed(hr = body->AppendInt("count", static_cast<LONG>(items.size()))))
            return hr;
        if (items.empty()) {
            ReportMessage(MSG_NO_ITEMS, "AddOrderItems", kSiteNoItems);
            return E_UNEXPECTED;
        }

        for (std::size_t i = 0; i < items.size(); ++i) {
            ILumetraItem* item = items[i].Get();
            ComPtr<ILumetraItemInternal> itemInternal;
            if (Failed(items[i].As(&itemInternal)))
                return E_INVALIDARG;
            LONG productId = 0, quantity = 0, optimization = 0, variableWidth = 0, whiteBorders = 0;
            ULONG width = 0, height = 0, quality = 0;
            std::uint64_t size = 0;
            std::string imageId, displayName;
            if (Failed(hr = ProductIdOf(item, &productId)))
                return hr;
            if (Failed(hr = item->get_Quantity(&quantity)))
                return hr;
            if (Failed(hr = itemInternal->GetClientImageId(&imageId)))
                return hr;
            if (Failed(hr = item->get_DisplayName(&displayName)))
                return hr;
            if (Failed(hr = item->get_OptimizationCode(&optimization)))
                return hr;
            if (Failed(hr = item->get_ImageWidth(&width)))
                return hr;
            if (Failed(hr = item->get_ImageHeight(&height)))
                return hr;
            if (Failed(hr = item->get_ImageFileSizeBytes(&size)))
                return hr;
            if (Failed(hr = item->get_ImageQualityIndex(&quality)))
                return hr;
            if (Failed(hr = item->get_VariableWidth(&variableWidth)))
                return hr;
            if (Failed(hr = item->get_WhiteBorders(&whiteBorders)))
                return hr;

            // The service reads every number as a signed 32-bit value: larger
            // unsigned ones arrive as their two's-complement reading.
            auto n = [i](const char* format) { return Format(format, i + 1); };
            const std::pair<std::string, LONG> numbers1[] = {{n("pid%zu"), productId},
                                                             {n("qty%zu"), quantity}};
            for (const auto& [name, value] : numbers1)
                if (Failed(hr = body->AppendInt(name, value)))
                    return hr;
            if (Failed(hr = body->AppendText(n("img%zu"), imageId)))
                return hr;
            if (Failed(hr = body->AppendText(n("dname%zu"), displayName)))
                return hr;
            const std::pair<std::string, LONG> numbers2[] = {
                {n("opt%zu"), optimization},
                {n("origx%zu"), static_cast<LONG>(width)},
                {n("origy%zu"), static_cast<LONG>(height)},
                {n("origb%zu"), static_cast<LONG>(static_cast<std::uint32_t>(size))},
                {n("qi%zu"), static_cast<LONG>(quality)},
                {n("vw%zu"), variableWidth},
                {n("wb%zu"), whiteBorders},
            };
            for (const auto& [name, value] : numbers2)
                if (Failed(hr = body->AppendInt(name, value)))
                    return hr;
        }

        Request request("AddOrderItems", "AddOrderItems");
        request.body = body.Get();
        XmlDocument answer;
        if (Failed(hr = RunRequest(request, &answer)))
            return hr;
        if (Failed(hr = CheckPricingAnswer(answer)))
            return hr;
        std::string description;
        if (!promo.empty() &&
            Failed(hr = ReadNodeText(answer.asNode(), "/AddOrderItems/PromoDescription", true,
                                     &description)))
            return hr;
        if (Failed(hr = internal->SetItemsDocument(answer)))
            return hr;
        return promo.empty() ? S_OK : HandOverPromoDescription(customer.Get(), description);
    });
}

// Common end of the short requests that name an order and need nothing from the answer but
// success. The extra text is appended as it is, so it must be empty or start with "&" and already
// be fit for a query. Callers run it inside their own OrderRequest.
HRESULT CLumetraConnection::RunOrderRequest(ILumetraOrder* order, const char* method,
                                            const char* name, const std::string& extra,
                                            std::size_t queryLimit) {
    std::string orderId;
    HRESULT hr = order->get_ID(&orderId);
    if (Failed(hr))
        return hr;
    Request request(method, name, "?sid=" + sessionId_ + "&orderid=" + orderId + extra, queryLimit);
    XmlDocument answer;
    // The parsed answer is dropped on return; the result code is all the caller gets.
    return RunRequest(request, &answer);
}

// Sends the ID of one chosen method for an existing order. The member pointer picks the getter,
// and the interface type is deduced from it, so delivery and payment share this code. The name
// serves as label for the reports and as request name alike.
template <class Method>
HRESULT CLumetraConnection::SendOrderMethod(ILumetraOrder* order, const char* name,
                                            HRESULT (ILumetraOrder::*get)(Method**),
                                            int unavailableMessage, const char* key) {
    return OrderRequest(name, order, [&] {
        // Read here only as an early test, since RunOrderRequest reads the ID again for the query.
        // A failing getter thus ends the call before a missing method is reported.
        std::string orderId;
        HRESULT hr = order->get_ID(&orderId);
        if (Failed(hr))
            return hr;
        ComPtr<Method> method;
        if (Failed(hr = (order->*get)(method.GetAddressOf())))
            return hr;
        // Only a getter that succeeds with null is reported here. A getter that fails returns its
        // own code without this message.
        if (!method) {
            ReportMessage(unavailableMessage, name, kSiteMethod);
            return E_UNEXPECTED;
        }
        LONG id = 0;
        if (Failed(hr = method->get_ID(&id)))
            return hr;
        // The key and the ID form the extra part: "did" with ID 4 becomes "&did=4".
        return RunOrderRequest(order, name, name, Format("&%s=%d", key, id), kShortQueryLength);
    });
}

// Uses the same key as StartOrder and AddOrderItems do for the delivery method.
HRESULT CLumetraConnection::SetDeliveryMethod(ILumetraOrder* order) {
    return SendOrderMethod(order, "SetDeliveryMethod", &ILumetraOrder::get_DeliveryMethod,
                           MSG_DELIVERY_METHOD_UNAVAILABLE, "did");
}

HRESULT CLumetraConnection::SetPaymentMethod(ILumetraOrder* order) {
    return SendOrderMethod(order, "SetPaymentMethod", &ILumetraOrder::get_PaymentMethod,
                           MSG_PAYMENT_METHOD_UNAVAILABLE, "payid");
}

// The card travels in the query of an HTTPS request. Reports never quote a
// query, so the number reaches no error box, log line or error information.
HRESULT CLumetraConnection::VerifyCC(ILumetraOrder* order) {
    return OrderRequest("VerifyCC", order, [&] {
        ComPtr<ILumetraPaymentMethod> payment;
        if (Failed(order->get_PaymentMethod(payment.GetAddressOf())) || !payment) {
            ReportMessage(MSG_PAYMENT_METHOD_UNAVAILABLE, "VerifyCC", kSiteMethod);
            return E_UNEXPECTED;
        }
        LONG type = 0;
        HRESULT hr = payment->get_Type(&type);
        if (Failed(hr))
            return hr;
        if (type != ZORV2_PAYMENT_TYPE_CREDIT_CARD) {
            ReportMessage(MSG_NOT_PAID_BY_CARD, "VerifyCC", kSiteMethod);
            return E_UNEXPECTED;
        }

        std::string orderId;
        if (Failed(hr = order->get_ID(&orderId)))
            return hr;
        ComPtr<ILumetraCreditCard> card;
        if (Failed(hr = order->get_CreditCard(card.GetAddressOf())))
            return hr;
        if (!card) {
            ReportMessage(MSG_CREDIT_CARD_UNAVAILABLE, "VerifyCC", kSiteCard);
            return E_UNEXPECTED;
        }
        std::string number, holder;
        LONG year = 0, month = 0;
        if (Failed(hr = card->get_Number(&number)))
            return hr;
        if (Failed(hr = card->get_NameOnCard(&holder)))
            return hr;
        if (Failed(hr = card->get_ExpYear(&year)))
            return hr;
        if (Failed(hr = card->get_ExpMonth(&month)))
            return hr;
        Request request("VerifyCC", "VerifyCC", "?sid=" + sessionId_ + "&orderid=" + orderId);
        request.secretQuery = CardQuery(number, year, month, holder);
        WipeString(&number);
        WipeString(&holder);
        request.base = Base::Https;
        XmlDocument answer;
        return RunRequest(request, &answer);
    });
}

// Needs just the session and the order ID, so the extra part is empty.
HRESULT CLumetraConnection::ClearOrder(ILumetraOrder* order) {
    return OrderRequest("ClearOrder", order, [&] {
        return RunOrderRequest(order, "ClearOrder", "ClearOrder", {}, kShortQueryLength);
    });
}

// Differs from ClearOrder only in the request name, which tells the service what to do with the
// order.
HRESULT CLumetraConnection::CancelOrder(ILumetraOrder* order) {
    return OrderRequest("CancelOrder", order, [&] {
        return RunOrderRequest(order, "CancelOrder", "CancelOrder", {}, kShortQueryLength);
    });
}

// Closes the order and reports the upload totals with it. The figures are whatever statistics_
// holds at the time of the call, so uploads have to be finished and their statistics ended
// beforehand.
HRESULT CLumetraConnection::ConfirmOrder(ILumetraOrder* order) {
    return OrderRequest("ConfirmOrder", order, [&] {
        std::uint64_t original = statistics_.originalBytes();
        std::uint64_t uploaded = statistics_.uploadedBytes();
        // Converts units of 100 nanoseconds to whole milliseconds, rounding down: 25,000,000
        // becomes 2500, and anything below 10,000 becomes 0.
        std::uint64_t milliseconds = statistics_.duration() / 10000;
        // The casts make each argument match %llu on platforms where the 64-bit type is not
        // unsigned long long. Sample result: "&ob=5000000&ub=1200000&ut=2500".
        return RunOrderRequest(order, "ConfirmOrder", "ConfirmOrder",
                               Format("&ob=%llu&ub=%llu&ut=%llu",
                                      static_cast<unsigned long long>(original),
                                      static_cast<unsigned long long>(uploaded),
                                      static_cast<unsigned long long>(milliseconds)),
                               kShortQueryLength);
    });
}

// Starts the measurement that EndUploadStatistics closes. Neither call needs a session or sends a
// request.
HRESULT CLumetraConnection::BeginUploadStatistics() {
    statistics_.Begin();
    return S_OK;
}

HRESULT CLumetraConnection::EndUploadStatistics() {
    statistics_.End();
    return S_OK;
}

// Reads the same counter that ConfirmOrder sends as "ob". A null pointer is refused before
// anything is written.
HRESULT CLumetraConnection::GetOriginalBytes(std::uint64_t* bytes) {
    if (!bytes)
        return E_INVALIDARG;
    *bytes = statistics_.originalBytes();
    return S_OK;
}

HRESULT CLumetraConnection::GetUploadedBytes(std::uint64_t* bytes) {
    if (!bytes)
        return E_INVALIDARG;
    *bytes = statistics_.uploadedBytes();
    return S_OK;
}

// Gives the raw duration in units 10,000 times finer than the milliseconds ConfirmOrder sends, so
// callers must convert before comparing the two.
HRESULT CLumetraConnection::GetUploadDuration(std::uint64_t* duration) {
    if (!duration)
        return E_INVALIDARG;
    *duration = statistics_.duration();
    return S_OK;
}

} // namespace lumetra::net
