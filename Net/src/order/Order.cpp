#include "order/Order.h"

#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "order/ItemsCollection.h"
#include "order/OrderBreakdownCollection.h"
#include "order/OrderError.h"

#include <algorithm>
#include <climits>
#include <set>

namespace lumetra::net {

namespace {

// Shared body of the object getters: a field that was never set gives the message of the caller's
// choice and a null result, otherwise the caller receives a reference of its own.
template <class I> HRESULT GetField(const ComPtr<I>& field, int missingMessage, I** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!field)
        return OrderError(missingMessage);
    return field.CopyTo(out);
}

} // namespace

// The link carries a bare pointer to this order. Items keep the link instead of a reference,
// because the order already holds its items and a reference back would keep both alive forever.
CLumetraOrder::CLumetraOrder() : link_(std::make_shared<OrderLink>(this)) {
}

// A background run holds the order until it has ended, so by now it is over
// or ending on its own thread, which may be the one releasing the order.
CLumetraOrder::~CLumetraOrder() {
    // The background run does not hold its order: ending it here is what
    // lets an owner simply let go of an order that is uploading.
    cancel_->Cancel();
    // A std::thread that is still joinable when destroyed terminates the program, so it is joined
    // or detached here. The cancel comes first, or the join would wait for the whole upload.
    if (uploadThread_.joinable()) {
        // A callback of the run that dropped the last reference: the run
        // ends on its own, cancelled, and starts no further item.
        if (uploadThread_.get_id() == std::this_thread::get_id() ||
            IsItemThreadOf(static_cast<ILumetraOrder*>(this)))
            uploadThread_.detach();
        else
            uploadThread_.join();
    }
    // Items can outlive the order; once the link is cut they no longer reach it through the stale
    // pointer.
    link_->cut();
}

HRESULT CLumetraOrder::RequireConnection() {
    return connectionInternal_ ? S_OK : OrderError(MSG_NO_CONNECTION);
}

// Leaves needsCalculation_ alone: it is SetCalculationDocument that stores a new calculation and
// clears the flag.
HRESULT CLumetraOrder::Calculate() {
    return Guarded([&] {
        HRESULT hr = RequireConnection();
        if (Failed(hr))
            return hr;
        return connectionInternal_->CalculateOrder(this);
    });
}

// Whatever a failed start leaves on the service (an order without items,
// or no new order at all), this order is not started: choices made now
// must not go to an order that holds nothing.
HRESULT CLumetraOrder::Start() {
    return Guarded([&] {
        HRESULT hr = RequireConnection();
        if (Failed(hr))
            return hr;
        started_ = false;
        hr = connectionInternal_->StartOrder(this);
        if (Failed(hr))
            return hr;
        // The items go out only after the service has accepted the new order, and started_ is
        // raised only when both steps have succeeded.
        hr = connectionInternal_->AddOrderItems(this);
        if (Failed(hr))
            return hr;
        started_ = true;
        return S_OK;
    });
}

HRESULT CLumetraOrder::VerifyCC() {
    return Guarded([&] {
        HRESULT hr = RequireConnection();
        if (Failed(hr))
            return hr;
        return connectionInternal_->VerifyCC(this);
    });
}

HRESULT CLumetraOrder::Confirm() {
    return Guarded([&] {
        HRESULT hr = RequireConnection();
        if (Failed(hr))
            return hr;
        hr = connectionInternal_->ConfirmOrder(this);
        // A refused confirmation leaves the order started, so later method changes are still sent
        // to the service.
        if (Succeeded(hr))
            started_ = false;
        return hr;
    });
}

HRESULT CLumetraOrder::Clear() {
    return Guarded([&] {
        HRESULT hr = RequireConnection();
        if (Failed(hr))
            return hr;
        // The service is asked first: if it refuses, the local items stay as they were.
        hr = connectionInternal_->ClearOrder(this);
        if (Failed(hr))
            return hr;
        ClearItems();
        // The old calculation stays stored but no longer counts as current, so the total is
        // refused while the currency can still be read.
        needsCalculation_ = true;
        return S_OK;
    });
}

HRESULT CLumetraOrder::Cancel() {
    return Guarded([&] {
        HRESULT hr = RequireConnection();
        if (Failed(hr))
            return hr;
        hr = connectionInternal_->CancelOrder(this);
        if (Succeeded(hr))
            started_ = false;
        return hr;
    });
}

HRESULT CLumetraOrder::get_Connection(ILumetraConnection** connection) {
    return GetField(connection_, MSG_NO_CONNECTION, connection);
}

HRESULT CLumetraOrder::put_Connection(ILumetraConnection* connection) {
    if (!connection)
        return E_INVALIDARG;
    ComPtr<ILumetraConnectionInternal> internal;
    // The internal interface is obtained before either field changes, so both always come from the
    // same connection object and a refused one leaves the previous pair in place.
    if (Failed(ComPtr<ILumetraConnection>(connection).As(&internal)))
        return E_INVALIDARG;
    connection_ = connection;
    connectionInternal_ = internal;
    return S_OK;
}

HRESULT CLumetraOrder::get_DeliveryMethod(ILumetraDeliveryMethod** method) {
    return GetField(deliveryMethod_, MSG_NO_DELIVERY_METHOD, method);
}

HRESULT CLumetraOrder::put_DeliveryMethod(ILumetraDeliveryMethod* method) {
    HRESULT hr =
        ChangeMethod(deliveryMethod_, method, &ILumetraConnectionInternal::SetDeliveryMethod);
    // The delivery method bears on the price, so the calculation is outdated. A new payment method
    // does not set this flag.
    if (Succeeded(hr))
        needsCalculation_ = true;
    return hr;
}

HRESULT CLumetraOrder::get_PaymentMethod(ILumetraPaymentMethod** method) {
    return GetField(paymentMethod_, MSG_NO_PAYMENT_METHOD, method);
}

HRESULT CLumetraOrder::put_PaymentMethod(ILumetraPaymentMethod* method) {
    return ChangeMethod(paymentMethod_, method, &ILumetraConnectionInternal::SetPaymentMethod);
}

// While started the service learns of the change at once; if it refuses,
// the order keeps the method the service knows.
template <class Method>
HRESULT CLumetraOrder::ChangeMethod(ComPtr<Method>& field, Method* method,
                                    HRESULT (ILumetraConnectionInternal::*send)(ILumetraOrder*)) {
    if (!method)
        return E_INVALIDARG;
    return Guarded([&] {
        ComPtr<Method> previous = field;
        // The field is set before sending because the send call receives only the order, not the
        // method. The previous value is kept for the way back.
        field = method;
        if (started_) {
            HRESULT hr = RequireConnection();
            if (Succeeded(hr))
                hr = (connectionInternal_.Get()->*send)(this);
            if (Failed(hr)) {
                field = previous;
                return hr;
            }
        }
        return S_OK;
    });
}

HRESULT CLumetraOrder::get_Customer(ILumetraCustomer** customer) {
    return GetField(customer_, MSG_NO_CUSTOMER, customer);
}

HRESULT CLumetraOrder::put_Customer(ILumetraCustomer* customer) {
    if (!customer)
        return E_INVALIDARG;
    // Only the local state changes here: the stored calculation becomes outdated and nothing is
    // sent to the service.
    customer_ = customer;
    needsCalculation_ = true;
    return S_OK;
}

HRESULT CLumetraOrder::get_ID(std::string* id) {
    if (!id)
        return E_INVALIDARG;
    id->clear();
    return Guarded([&] {
        if (start_.isNull())
            return OrderError(MSG_NO_ORDER_ID);
        return ReadNodeIdentifier(start_.asNode(), "/StartOrder/OrderId", true, id);
    });
}

// Without a calculation this fails in either mode. With one, `current` decides: after a
// calculation followed by put_Customer, get_Currency (false) still answers, while get_TotalPrice
// (true) reports that the order is not calculated.
HRESULT CLumetraOrder::RequireCalculation(bool current) {
    if (calculation_.isNull() || (current && needsCalculation_))
        return OrderError(MSG_NOT_CALCULATED);
    return S_OK;
}

HRESULT CLumetraOrder::CalculatedText(const char* path, bool current, bool required,
                                      std::string* out) {
    if (!out)
        return E_INVALIDARG;
    out->clear();
    return Guarded([&] {
        HRESULT hr = RequireCalculation(current);
        if (Failed(hr))
            return hr;
        hr = ReadNodeText(calculation_.asNode(), path, required, out);
        // S_FALSE from the reader becomes plain success, so callers see either S_OK or a failure.
        return hr == S_FALSE ? S_OK : hr;
    });
}

HRESULT CLumetraOrder::CalculatedMoney(const char* path, bool current, Money* out) {
    if (!out)
        return E_INVALIDARG;
    *out = Money{};
    return Guarded([&] {
        HRESULT hr = RequireCalculation(current);
        if (Failed(hr))
            return hr;
        return ReadNodeCurrency(calculation_.asNode(), path, true, out);
    });
}

HRESULT CLumetraOrder::get_Currency(std::string* currency) {
    return CalculatedText("/*/Currency", false, true, currency);
}
HRESULT CLumetraOrder::get_TotalPrice(Money* price) {
    return CalculatedMoney("/*/Total", true, price);
}
HRESULT CLumetraOrder::get_TaxDescription(std::string* text) {
    return CalculatedText("/*/VatText", false, true, text);
}

// The service sends tenths of a percent.
HRESULT CLumetraOrder::get_TaxRate(Money* rate) {
    HRESULT hr = CalculatedMoney("/*/VatPercent", false, rate);
    if (Failed(hr))
        return hr;
    Money percent;
    // If the multiplication fails, the result is reset to zero, so the caller is not left with the
    // unscaled value.
    hr = MoneyMul(*rate, 10, &percent);
    *rate = Succeeded(hr) ? percent : Money{};
    return hr;
}

HRESULT CLumetraOrder::get_TaxAmount(Money* amount) {
    return CalculatedMoney("/*/VatAmount", true, amount);
}
HRESULT CLumetraOrder::get_DeliveryPrice(Money* price) {
    return CalculatedMoney("/*/DeliveryPrice", true, price);
}
HRESULT CLumetraOrder::get_DeliveryMethodName(std::string* name) {
    return CalculatedText("/*/DeliveryName", true, false, name);
}
HRESULT CLumetraOrder::get_PromoDiscountAmount(Money* amount) {
    return CalculatedMoney("/*/PromoDiscount", true, amount);
}
HRESULT CLumetraOrder::get_PromoDescription(std::string* text) {
    return CalculatedText("/*/PromoDescription", true, true, text);
}

HRESULT CLumetraOrder::get_CreditCard(ILumetraCreditCard** card) {
    return GetField(creditCard_, MSG_NO_CREDIT_CARD, card);
}

// Null is accepted, unlike in the other setters, and removes the card.
HRESULT CLumetraOrder::put_CreditCard(ILumetraCreditCard* card) {
    creditCard_ = card;
    return S_OK;
}

HRESULT CLumetraOrder::get_Items(ILumetraItemsCollection** items) {
    if (!items)
        return E_INVALIDARG;
    *items = nullptr;
    return Guarded([&] {
        // Each call makes a new view with its own cursor. The view holds a reference to the order,
        // which therefore lives at least as long as the view does.
        HRESULT hr = CreateObject<CLumetraItemsCollection>(items, ComPtr<CLumetraOrder>(this));
        return hr == E_OUTOFMEMORY ? OrderError(MSG_OUT_OF_MEMORY, hr) : hr;
    });
}

// Gives one pair of product id and quantity per item, in list order, with repeated products kept
// apart. The first item that cannot answer ends the walk with its error, and the pairs gathered so
// far remain in the output.
HRESULT CLumetraOrder::ListedProducts(std::vector<std::pair<LONG, LONG>>* productQuantities) {
    productQuantities->clear();
    for (const auto& item : items_) {
        ComPtr<ILumetraProduct> product;
        HRESULT hr = item->get_Product(product.GetAddressOf());
        if (Failed(hr))
            return hr;
        LONG id = 0, quantity = 0;
        if (Failed(hr = product->get_ID(&id)))
            return hr;
        if (Failed(hr = item->get_Quantity(&quantity)))
            return hr;
        productQuantities->emplace_back(id, quantity);
    }
    return S_OK;
}

HRESULT CLumetraOrder::get_IsMixed(VARIANT_BOOL* mixed) {
    if (!mixed)
        return E_INVALIDARG;
    *mixed = VARIANT_FALSE;
    return Guarded([&] {
        std::vector<std::pair<LONG, LONG>> listed;
        HRESULT hr = ListedProducts(&listed);
        if (Failed(hr))
            return hr;
        // The set drops repeats: items of products 5, 5 and 7 leave two ids and count as mixed,
        // while 5 and 5 leave one and do not. An empty order is not mixed.
        std::set<LONG> products;
        for (const auto& [id, quantity] : listed)
            products.insert(id);
        *mixed = ToVariantBool(products.size() > 1);
        return S_OK;
    });
}

HRESULT CLumetraOrder::get_Breakdown(ILumetraOrderBreakdownCollection** breakdown) {
    if (!breakdown)
        return E_INVALIDARG;
    *breakdown = nullptr;
    return Guarded([&] {
        // The rows carry prices, so an outdated calculation is refused here just as it is for the
        // total.
        HRESULT hr = RequireCalculation(true);
        if (Failed(hr))
            return hr;
        hr = CreateObject<CLumetraOrderBreakdownCollection>(
            breakdown,
            CatalogueSource{calculation_.selectNodes("/*/Row"), calculation_.root(), nullptr},
            connection_);
        return hr == E_OUTOFMEMORY ? OrderError(MSG_OUT_OF_MEMORY, hr) : hr;
    });
}

HRESULT CLumetraOrder::SetCalculationDocument(const XmlDocument& document) {
    if (document.isNull())
        return E_INVALIDARG;
    // Storing a document and marking it current belong together: with the flag still set, the
    // price getters would refuse the new figures.
    calculation_ = document;
    needsCalculation_ = false;
    return S_OK;
}

// The service's StartOrder answer is where ID reads the number from; a resumed order gets
// the answer it would have had.
HRESULT CLumetraOrder::Resume(const std::string& orderId) {
    if (orderId.empty() || orderId.size() > 100 ||
        !std::all_of(orderId.begin(), orderId.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   c == '-';
        }))
        return E_INVALIDARG;
    return Guarded([&] {
        HRESULT hr = CheckNoBackgroundRun();
        if (Failed(hr))
            return hr;
        XmlDocument start = XmlDocument::Parse("<StartOrder><Status>0</Status><OrderId>" + orderId +
                                               "</OrderId></StartOrder>");
        if (start.parseError().errorCode != 0)
            return E_FAIL;
        start_ = start;
        started_ = true;
        return S_OK;
    });
}

// Does not set started_: Start does that later, once the items have been accepted too.
HRESULT CLumetraOrder::SetStartDocument(const XmlDocument& document) {
    if (document.isNull())
        return E_INVALIDARG;
    start_ = document;
    return S_OK;
}

HRESULT CLumetraOrder::SetItemsDocument(const XmlDocument& document) {
    return SetCalculationDocument(document);
}

// Counted from the items each time, so the totals stay right whatever
// changed: an item's quantity or product, or the list itself.
HRESULT CLumetraOrder::GetProductQuantity(LONG productId, LONG* quantity) {
    if (!quantity)
        return E_INVALIDARG;
    *quantity = 0;
    return Guarded([&] {
        std::vector<std::pair<LONG, LONG>> listed;
        HRESULT hr = ListedProducts(&listed);
        if (Failed(hr))
            return hr;
        // The sum is kept in 64 bits, as 32 could overflow: two items of 2,000,000,000 make
        // 4,000,000,000, which is clamped to 2,147,483,647. Quantities 3 and 4 of the same product
        // give 7, and a product not in the list gives 0.
        std::int64_t total = 0;
        for (const auto& [id, count] : listed)
            if (id == productId)
                total += count;
        // Beyond the 32-bit range every quantity break is reached anyway.
        *quantity = static_cast<LONG>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
        return S_OK;
    });
}

// Hands out shared ownership of the link, not of the order, so holding it does not keep the order
// alive.
HRESULT CLumetraOrder::GetLink(OrderRef* link) {
    if (!link)
        return E_INVALIDARG;
    *link = link_;
    return S_OK;
}

HRESULT CLumetraOrder::AddItem(ILumetraItem* item) {
    if (!item)
        return E_INVALIDARG;
    ComPtr<ILumetraItemInternal> internal;
    if (Failed(ComPtr<ILumetraItem>(item).As(&internal)))
        return E_INVALIDARG;
    ComPtr<ILumetraProduct> product;
    // An item without a product is turned away now, because ListedProducts would later fail for
    // the whole order on account of it.
    HRESULT hr = item->get_Product(product.GetAddressOf());
    if (Failed(hr))
        return hr;
    // The item learns of its order before it is listed, so an item that refuses the order never
    // appears in the list.
    hr = internal->SetOrder(this);
    if (Failed(hr))
        return hr;
    items_.emplace_back(item);
    return S_OK;
}

HRESULT CreateOrderObject(const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    ComPtr<CLumetraOrder> order = MakeObject<CLumetraOrder>();
    if (!order)
        return E_OUTOFMEMORY;
    // The query gives the caller its own reference. If the interface is not supported, the local
    // reference is the last one and the new order is destroyed on return.
    return order->QueryInterface(iid, object);
}

} // namespace lumetra::net
