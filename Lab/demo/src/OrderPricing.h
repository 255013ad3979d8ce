// Prices of requests and of stored orders, and the pricing nodes of CalcOrder and
// AddOrderItems answers.
#pragma once

#include "LabContext.h"
#include "Pricing.h"
#include "XmlNode.h"

#include <string>
#include <vector>

namespace lumetra::lab::demo {

class OrderPricing {
public:
    // Empty for no code; a refusal text for a code the lab does not know (such an order is
    // priced without discount rather than refused, so that the customer sees a price).
    static std::string PromoDescription(const LabContext& lab, const std::string& code);
    static std::vector<OrderLine> Lines(const StoredOrder& order);
    static PriceQuote Quote(const LabContext& lab, const CatalogueService& service,
                            const std::vector<OrderLine>& lines, int deliveryId,
                            const std::string& promo);
    // Currency, Total, VatText, VatPercent, VatAmount, DeliveryPrice, DeliveryName,
    // PromoDiscount, PromoDescription and one Row per product.
    static void Add(XmlNode* answer, const LabContext& lab, const CatalogueService& service,
                    const std::vector<OrderLine>& lines, int deliveryId, const std::string& promo);
    // Fills in the currency and prices of a stored order.
    static void Fill(const LabContext& lab, StoredOrder* order);
};

} // namespace lumetra::lab::demo
