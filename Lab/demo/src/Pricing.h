// What an order costs: the same quantity-break rule as the client (every item of a product is
// priced at the level that the product's total quantity reaches), delivery, the promotion and
// the tax included in the total. All amounts are hundredths of the service's currency.
#pragma once

#include "CatalogueEntries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::lab::demo {

struct OrderLine {
    int productId = 0;
    int quantity = 0;
};

struct PriceRow {
    int productId = 0;
    std::string name;
    std::int64_t quantity = 0;  // of this product over the whole order
    std::int64_t unitPrice = 0; // at the level that quantity reaches
};

struct PriceQuote {
    std::vector<PriceRow> rows; // one per product, in the order products first appear
    std::int64_t prints = 0;    // sum of the rows
    std::int64_t delivery = 0;
    std::string deliveryName;
    std::int64_t discount = 0;
    std::int64_t total = 0; // prints + delivery - discount, never below 0
    std::int64_t vat = 0;   // the tax included in the total
};

class Pricing {
public:
    // Unit price of a product for a total quantity: the last level whose MinQty the quantity
    // reaches, else the product's own price.
    static std::int64_t UnitPrice(const CatalogueProduct& product, std::int64_t quantity);
    // Lines naming products the service does not sell are left out; callers check them first.
    static PriceQuote Quote(const CatalogueService& service, const std::vector<OrderLine>& lines,
                            const CatalogueDelivery* delivery, const CataloguePromotion* promotion);
};

} // namespace lumetra::lab::demo
