/*
 * Prices an order in passes: lines are merged into one row per product, each row gets the unit
 * price for its merged quantity, then delivery, promotion and tax follow from the sum. Pricing
 * before the merge would miss a level that two lines reach only together.
 */
#include "Pricing.h"

#include "Catalogue.h"

#include <algorithm>

namespace lumetra::lab::demo {

namespace {

// a * b / c rounded half up, for non-negative a, b and positive c.
std::int64_t MulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Adds half the divisor before dividing: 5 * 50 / 100 becomes (500 + 100) / 200 = 3 for an
    // exact 2.5.
    return (a * b * 2 + c) / (c * 2);
}

} // namespace

std::int64_t Pricing::UnitPrice(const CatalogueProduct& product, std::int64_t quantity) {
    for (auto level = product.levels.rbegin(); level != product.levels.rend(); ++level) {
        if (quantity >= level->minQuantity) {
            return level->price;
        }
    }
    return product.price;
}

PriceQuote Pricing::Quote(const CatalogueService& service, const std::vector<OrderLine>& lines,
                          const CatalogueDelivery* delivery, const CataloguePromotion* promotion) {
    PriceQuote quote;
    for (const OrderLine& line : lines) {
        const CatalogueProduct* product = Catalogue::Product(service, line.productId);
        if (product == nullptr) {
            continue;
        }
        auto row = std::find_if(quote.rows.begin(), quote.rows.end(),
                                [&](const PriceRow& r) { return r.productId == product->id; });
        if (row == quote.rows.end()) {
            quote.rows.push_back({product->id, product->name, 0, 0});
            row = quote.rows.end() - 1;
        }
        row->quantity += line.quantity;
    }
    for (PriceRow& row : quote.rows) {
        row.unitPrice = UnitPrice(*Catalogue::Product(service, row.productId), row.quantity);
        quote.prints += row.unitPrice * row.quantity;
    }
    if (delivery == nullptr) {
        delivery = Catalogue::DefaultDelivery(service);
    }
    if (delivery != nullptr) {
        quote.delivery = delivery->price;
        quote.deliveryName = delivery->name;
    }
    if (promotion != nullptr) {
        std::int64_t off = MulDivRounded(quote.prints, promotion->percent, 100) + promotion->amount;
        // The cap keeps a fixed amount from eating into delivery, so free delivery is added after
        // it. With prints of 1000, 10 percent plus 950 gives 1050, cut to 1000.
        quote.discount = std::min(off, quote.prints);
        if (promotion->freeDelivery) {
            quote.discount += quote.delivery;
        }
    }
    quote.total = std::max<std::int64_t>(0, quote.prints + quote.delivery - quote.discount);
    // The total already holds the tax: at 200 permille, 1200 contains 1200 * 200 / 1200 = 200.
    quote.vat = MulDivRounded(quote.total, service.vatPermille, 1000 + service.vatPermille);
    return quote;
}

} // namespace lumetra::lab::demo
