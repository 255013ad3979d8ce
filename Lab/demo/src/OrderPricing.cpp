/*
 * Turns order lines, a delivery id and a promotion code into prices from the catalogue, and writes
 * them into an answer or a stored order. Quote is the shared step: it resolves the id and the code
 * to catalogue entries and leaves the sums to Pricing::Quote. Add prices the lines it is given and
 * writes the nodes; Fill first converts the stored items with Lines, then copies the results back
 * into the order. No state is kept between calls.
 */
#include "OrderPricing.h"

#include "ServiceStatus.h"

namespace lumetra::lab::demo {

std::string OrderPricing::PromoDescription(const LabContext& lab, const std::string& code) {
    if (code.empty()) {
        return {};
    }
    const CataloguePromotion* promotion = lab.catalogue.promotion(code);
    return promotion ? promotion->description : std::string(StatusText(kUnknownPromotion));
}

std::vector<OrderLine> OrderPricing::Lines(const StoredOrder& order) {
    std::vector<OrderLine> lines;
    for (const StoredItem& item : order.items) {
        lines.push_back({item.productId, item.quantity});
    }
    return lines;
}

PriceQuote OrderPricing::Quote(const LabContext& lab, const CatalogueService& service,
                               const std::vector<OrderLine>& lines, int deliveryId,
                               const std::string& promo) {
    // A null promotion means no discount. It stands both for an empty code, which is not looked
    // up, and for a code the catalogue does not know.
    return Pricing::Quote(service, lines, Catalogue::Delivery(service, deliveryId),
                          promo.empty() ? nullptr : lab.catalogue.promotion(promo));
}

void OrderPricing::Add(XmlNode* answer, const LabContext& lab, const CatalogueService& service,
                       const std::vector<OrderLine>& lines, int deliveryId,
                       const std::string& promo) {
    PriceQuote quote = Quote(lab, service, lines, deliveryId, promo);
    answer->add("Currency", service.currency);
    answer->add("Total", quote.total);
    answer->add("VatText", service.vatText);
    answer->add("VatPercent", std::int64_t{service.vatPermille});
    answer->add("VatAmount", quote.vat);
    answer->add("DeliveryPrice", quote.delivery);
    answer->add("DeliveryName", quote.deliveryName);
    answer->add("PromoDiscount", quote.discount);
    answer->add("PromoDescription", PromoDescription(lab, promo));
    for (const PriceRow& row : quote.rows) {
        XmlNode& e = answer->add("Row");
        e.add("Name", row.name);
        e.add("Qty", row.quantity);
        e.add("Price", row.unitPrice);
        e.add("Pid", std::int64_t{row.productId});
    }
}

void OrderPricing::Fill(const LabContext& lab, StoredOrder* order) {
    const CatalogueService* service = lab.catalogue.service(order->serviceId);
    // An order whose service is not in the catalogue keeps the currency and prices it already
    // holds.
    if (service == nullptr) {
        return;
    }
    PriceQuote quote = Quote(lab, *service, Lines(*order), order->deliveryId, order->promoCode);
    order->currency = service->currency;
    order->total = quote.total;
    order->deliveryPrice = quote.delivery;
    order->promoDiscount = quote.discount;
}

} // namespace lumetra::lab::demo
