/*
 * Runs the scripts that price, build and close an order. Each one passes the session gate first,
 * then reads its parameters, and touches the order in the store only once its own checks have
 * passed; a refusal returns at once with a status and, where there is one, a problem text.
 * StartOrder creates the order row that the later scripts find again through OpenOrder; items,
 * methods and card result are added to it, and ConfirmOrder checks them together before closing
 * it. CalcOrder prices the lines of the request alone and needs no order.
 */
#include "OrderScripts.h"

#include "Answers.h"
#include "CardCheck.h"
#include "OrderPricing.h"
#include "SessionGate.h"

#include <filesystem>
#include <limits>

namespace lumetra::lab::demo {

namespace {

// The open order a script names, within a live session; none, and the
// status to refuse with, otherwise.
std::optional<OrderRow> OpenOrder(LabContext& lab, const ScriptCall& call, int* status) {
    // The session comes first because the order is looked up within it; whichever step fails has
    // already set *status for the caller's refusal.
    std::optional<SessionRecord> session = SessionGate::Open(lab, call.params, call.nowMs, status);
    if (!session) {
        return std::nullopt;
    }
    return SessionGate::Order(lab, *session, call.params, true, status);
}

// The range of a 32-bit int. Params::number refuses anything outside it, so the casts to int below
// cannot change a value.
constexpr std::int64_t kIntMin = -2147483648LL;
constexpr std::int64_t kIntMax = 2147483647LL;

std::string Numbered(const char* name, int n) {
    return name + std::to_string(n);
}

// The items' product and quantity parts ("count", "pid1", "qty1", ...), checked against the
// service's products. Gives kOk or a refusal status with *problem.
int ReadLines(const CatalogueService& service, Params& p, std::vector<OrderLine>* lines,
              std::string* problem) {
    // A missing or out-of-range count yields the fallback 0, so the loop is skipped and the
    // failure is reported after it.
    int count = static_cast<int>(p.number("count", 0, OrderScripts::kMaxItems));
    for (int n = 1; n <= count && !p.failed(); ++n) {
        OrderLine line;
        line.productId = static_cast<int>(p.number(Numbered("pid", n), 1, kIntMax));
        line.quantity =
            static_cast<int>(p.number(Numbered("qty", n), 1, OrderScripts::kMaxQuantity));
        // The failure test comes first: a malformed "pid1" yields 0, which would otherwise be
        // reported as an unknown product instead of a bad parameter.
        if (!p.failed() && Catalogue::Product(service, line.productId) == nullptr) {
            *problem = "The product " + std::to_string(line.productId) + " is unknown.";
            return kUnknownProduct;
        }
        lines->push_back(line);
    }
    // Params keeps its first failure, so this also catches parameters the caller read earlier
    // without checking, such as an overlong "promo".
    if (p.failed()) {
        *problem = p.problem();
        return kBadParameter;
    }
    // A count of 0 is a well-formed request, hence a status of its own rather than kBadParameter.
    return count == 0 ? kNoItems : kOk;
}

// An optional "did" or "payid" part naming a method of the service; 0 when absent.
int ReadMethod(const CatalogueService& service, Params& p, const char* name, int* status) {
    if (!p.has(name)) {
        return 0;
    }
    // Ids sent must be at least 1, which keeps the result 0 free to mean that no method was named.
    int id = static_cast<int>(p.number(name, 1, kIntMax));
    if (p.failed()) {
        *status = kBadParameter;
        return 0;
    }
    // Any name other than "did" is looked up among the payment methods.
    bool delivery = std::string_view(name) == "did";
    bool known = delivery ? Catalogue::Delivery(service, id) != nullptr
                          : Catalogue::Payment(service, id) != nullptr;
    if (!known) {
        *status = delivery ? kUnknownDelivery : kUnknownPayment;
    }
    // An unknown id is returned as well, so callers must test *status and not the result.
    return id;
}

// SetDeliveryMethod and SetPaymentMethod: the method named by the parameter
// `key` becomes the open order's.
template <class Store>
XmlNode SetOrderMethod(LabContext& lab, const ScriptCall& call, const char* key, Store&& store) {
    Params& p = call.params;
    int status = kOk;
    std::optional<OrderRow> order = OpenOrder(lab, call, &status);
    if (!order) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    // ReadMethod accepts an absent part and gives 0. Here the part is the whole purpose of the
    // call, so its absence is refused before a 0 could be stored.
    if (!p.has(key)) {
        p.fail(std::string("the parameter \"") + key + "\" is missing");
        return Answers::Refuse(call.root, kBadParameter, p.problem());
    }
    int id = ReadMethod(*lab.catalogue.service(order->order.serviceId), p, key, &status);
    if (status != kOk) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    store(*order, id);
    return Answers::Ok(call.root);
}

// The system clock counts in UTC, so the day used for card expiry changes at midnight UTC, not at
// local midnight.
std::chrono::year_month_day Today() {
    return std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

} // namespace

XmlNode OrderScripts::CalcOrder(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<SessionRecord> session = SessionGate::Open(lab, p, call.nowMs, &status);
    if (!session) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    const CatalogueService& service = *lab.catalogue.service(session->serviceId);
    int deliveryId = ReadMethod(service, p, "did", &status);
    std::string promo = p.text("promo", 50, false);
    // Read only for its length and form checks. The value is dropped, but a failure still refuses
    // the request through ReadLines.
    p.text("username", 200, false);
    std::vector<OrderLine> lines;
    std::string problem;
    // Skipping the lines after a refused "did" keeps that status from being overwritten by theirs.
    if (status == kOk) {
        status = ReadLines(service, p, &lines, &problem);
    }
    if (status != kOk) {
        // ReadLines sets its own text for an unknown product. Statuses such as kNoItems may leave
        // both texts empty.
        return Answers::Refuse(call.root, status, problem.empty() ? p.problem() : problem);
    }
    XmlNode answer = Answers::Ok(call.root);
    OrderPricing::Add(&answer, lab, service, lines, deliveryId, promo);
    return answer;
}

XmlNode OrderScripts::StartOrder(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<SessionRecord> session = SessionGate::Open(lab, p, call.nowMs, &status);
    if (!session) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    const CatalogueService& service = *lab.catalogue.service(session->serviceId);
    std::string userName = p.text("username", 200);
    std::string promo = p.text("promo", 50, false);
    int deliveryId = ReadMethod(service, p, "did", &status);
    // "payid" is read only if "did" was accepted, so the first refusal is the one reported.
    int paymentId = status == kOk ? ReadMethod(service, p, "payid", &status) : 0;
    // Both tests are needed: a bad "username" or "promo" marks only the parameters as failed and
    // leaves status at kOk, while an unknown method changes only status.
    if (p.failed() || status != kOk) {
        return Answers::Refuse(call.root, p.failed() ? kBadParameter : status, p.problem());
    }
    std::optional<CustomerRecord> customer = lab.store.customer(userName);
    if (!customer) {
        return Answers::Refuse(call.root, kCustomerNotFound);
    }
    // Knowing the user name is not enough: the customer must be signed in within this very
    // session, which is identified by its digest.
    if (!lab.store.signedIn(session->digest, customer->id)) {
        return Answers::Refuse(call.root, kCustomerNotSignedIn);
    }
    if (!Catalogue::ServesCountry(service, customer->data.countryCode)) {
        return Answers::Refuse(call.root, kCountryNotServed);
    }
    OrderRow row;
    row.sessionDigest = session->digest;
    row.customerId = customer->id;
    row.order.serviceId = service.id;
    row.order.deliveryId = deliveryId;
    row.order.paymentId = paymentId;
    row.order.promoCode = promo;
    std::int64_t id = lab.store.createOrder(row);
    XmlNode answer = Answers::Ok(call.root);
    answer.add("OrderId", std::to_string(id));
    // The code is stored even if the catalogue does not know it; the description then carries the
    // refusal text while the order still starts.
    if (!promo.empty()) {
        answer.add("PromoDescription", OrderPricing::PromoDescription(lab, promo));
    }
    return answer;
}

XmlNode OrderScripts::AddOrderItems(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<OrderRow> order = OpenOrder(lab, call, &status);
    if (!order) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    const CatalogueService& service = *lab.catalogue.service(order->order.serviceId);
    int deliveryId = ReadMethod(service, p, "did", &status);
    int paymentId = status == kOk ? ReadMethod(service, p, "payid", &status) : 0;
    // An absent "calc" counts as 1, so prices are left out only when the client sends 0.
    bool calculate = p.number("calc", 0, 1, false, 1) == 1;
    std::string promo = p.text("promo", 50, false);
    std::vector<OrderLine> lines;
    std::string problem;
    if (status == kOk) {
        status = ReadLines(service, p, &lines, &problem);
    }
    std::vector<StoredItem> items;
    // Part names count from 1 and the vector from 0: "img1" belongs to lines[0], whose product and
    // quantity came from "pid1" and "qty1".
    for (int n = 1; status == kOk && n <= static_cast<int>(lines.size()); ++n) {
        StoredItem item;
        item.productId = lines[n - 1].productId;
        item.quantity = lines[n - 1].quantity;
        item.clientImageId = p.text(Numbered("img", n), 100);
        item.displayName = p.text(Numbered("dname", n), 1000, false);
        item.optimization = static_cast<int>(p.number(Numbered("opt", n), kIntMin, kIntMax));
        item.imageWidth = p.number(Numbered("origx", n), kIntMin, kIntMax);
        item.imageHeight = p.number(Numbered("origy", n), kIntMin, kIntMax);
        item.imageBytes = p.number(Numbered("origb", n), kIntMin, kIntMax);
        item.qualityIndex = p.number(Numbered("qi", n), kIntMin, kIntMax);
        item.variableWidth = static_cast<int>(p.number(Numbered("vw", n), kIntMin, kIntMax));
        item.whiteBorders = static_cast<int>(p.number(Numbered("wb", n), kIntMin, kIntMax));
        items.push_back(std::move(item));
        // Changing status ends the loop after the first item with a bad part, and the whole
        // request is then refused before anything is stored.
        if (p.failed()) {
            status = kBadParameter;
        }
    }
    if (status != kOk) {
        return Answers::Refuse(call.root, status, problem.empty() ? p.problem() : problem);
    }
    // The items go first because this step can still refuse; the delivery, payment and promotion
    // of the order are then left as they were.
    if (!lab.store.addItems(order->id, items)) {
        return Answers::Refuse(call.root, kBadParameter, "An image name is used twice.");
    }
    // A 0 or an empty code means the part was not sent, so the order keeps what an earlier call
    // stored.
    if (deliveryId != 0) {
        lab.store.setDelivery(order->id, deliveryId);
    }
    if (paymentId != 0) {
        lab.store.setPayment(order->id, paymentId);
    }
    if (!promo.empty()) {
        lab.store.setPromotion(order->id, promo);
    }
    // Read again so that the answer covers the order as it now stands: items from earlier calls,
    // and a delivery or promotion that this request did not repeat.
    order = lab.store.order(order->id);
    XmlNode answer = Answers::Ok(call.root);
    if (calculate) {
        OrderPricing::Add(&answer, lab, service, OrderPricing::Lines(order->order),
                          order->order.deliveryId, order->order.promoCode);
    } else {
        answer.add("PromoDescription", OrderPricing::PromoDescription(lab, order->order.promoCode));
    }
    return answer;
}

XmlNode OrderScripts::SetDeliveryMethod(LabContext& lab, const ScriptCall& call) {
    return SetOrderMethod(lab, call, "did", [&](const OrderRow& order, int id) {
        lab.store.setDelivery(order.id, id);
    });
}

XmlNode OrderScripts::SetPaymentMethod(LabContext& lab, const ScriptCall& call) {
    return SetOrderMethod(lab, call, "payid", [&](const OrderRow& order, int id) {
        lab.store.setPayment(order.id, id);
    });
}

XmlNode OrderScripts::VerifyCC(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<OrderRow> order = OpenOrder(lab, call, &status);
    if (!order) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    std::string number = p.text("ccnbr", 30);
    std::string expiry = p.text("ccexp", 7);
    std::string holder = p.text("ccholder", 250, false);
    if (p.failed()) {
        return Answers::Refuse(call.root, kBadParameter, p.problem());
    }
    const CataloguePayment* payment =
        Catalogue::Payment(*lab.catalogue.service(order->order.serviceId), order->order.paymentId);
    // Type 1 is the method paid by card. An order without a known payment method is refused in the
    // same way, so the method has to be set before the card is checked.
    if (payment == nullptr || payment->type != 1) {
        return Answers::Refuse(call.root, kNotPaidByCard);
    }
    status = CardCheck::Verify(number, expiry, Today(), lab.catalogue.declinedCards);
    // Malformed input returns before setCard, so a typing error does not replace the card result
    // stored earlier.
    if (status == kBadParameter) {
        return Answers::Refuse(call.root, status, "The card number or expiry is malformed.");
    }
    // Only what a receipt shows is kept of the card.
    std::string last4 = number.size() >= 4 ? number.substr(number.size() - 4) : number;
    // A declined card is recorded too, with false as the outcome, before the refusal is sent.
    lab.store.setCard(order->id, last4, expiry, holder, status == kOk);
    return status == kOk ? Answers::Ok(call.root) : Answers::Refuse(call.root, status);
}

XmlNode OrderScripts::ClearOrder(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<OrderRow> order = OpenOrder(lab, call, &status);
    if (!order) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    // clearItems hands back the names of the files that belonged to the items. The error_code
    // overload keeps a file that is already gone, or cannot be removed, from throwing; the order
    // counts as cleared either way.
    for (const std::string& file : lab.store.clearItems(order->id)) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    return Answers::Ok(call.root);
}

XmlNode OrderScripts::CancelOrder(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<OrderRow> order = OpenOrder(lab, call, &status);
    if (!order) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    // The zeros take the places of the byte counts and upload time that ConfirmOrder passes.
    lab.store.close(order->id, "cancelled", 0, 0, 0, call.nowMs);
    return Answers::Ok(call.root);
}

XmlNode OrderScripts::ConfirmOrder(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<OrderRow> order = OpenOrder(lab, call, &status);
    if (!order) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // All three figures are optional and become 0 when absent. The minimum of 0 makes the cast to
    // unsigned exact.
    auto originalBytes = static_cast<std::uint64_t>(p.number("ob", 0, kMax, false));
    auto uploadedBytes = static_cast<std::uint64_t>(p.number("ub", 0, kMax, false));
    auto uploadMs = static_cast<std::uint64_t>(p.number("ut", 0, kMax, false));
    if (p.failed()) {
        return Answers::Refuse(call.root, kBadParameter, p.problem());
    }
    const StoredOrder& o = order->order;
    if (o.items.empty()) {
        return Answers::Refuse(call.root, kNoItems);
    }
    // One item without its upload is enough to refuse; the text names the first such item by its
    // position.
    for (const StoredItem& item : o.items) {
        if (!item.upload) {
            return Answers::Refuse(call.root, kImagesMissing,
                                   "The image of item " + std::to_string(item.position) +
                                       " has not arrived.");
        }
    }
    const CataloguePayment* payment =
        Catalogue::Payment(*lab.catalogue.service(o.serviceId), o.paymentId);
    if (payment == nullptr) {
        return Answers::Refuse(call.root, kUnknownPayment);
    }
    // Only card orders need a verified card; other payment types go straight on to closing.
    if (payment->type == 1 && !o.cardVerified) {
        return Answers::Refuse(call.root, kCardNotVerified);
    }
    lab.store.close(order->id, "confirmed", originalBytes, uploadedBytes, uploadMs, call.nowMs);
    return Answers::Ok(call.root);
}

} // namespace lumetra::lab::demo
