/*
 * Prices the items in two passes: the first sums the quantities per product, the second looks up
 * each product's unit price once, at that sum, and adds every item's own amount to the total. The
 * cancel flag is read before each item, so a lookup already under way ends first.
 */
#include "frame/PriceEstimate.h"

#include <limits>
#include <unordered_map>

namespace orbisend {

namespace {

struct ProductTotal {
    std::uint64_t quantity = 0;
    bool priced = false;
    lumetra::Money unit;
};

} // namespace

std::optional<PriceEstimate> EstimatePrice(const std::vector<ItemQuantity>& items,
                                           const UnitPriceLookup& unitPrice,
                                           const std::atomic<bool>& cancel) {
    std::unordered_map<std::int32_t, ProductTotal> products;
    for (const auto& item : items)
        products[item.productId].quantity += item.quantity;

    PriceEstimate estimate;
    for (const auto& item : items) {
        if (cancel.load(std::memory_order_relaxed))
            return std::nullopt;
        ProductTotal& product = products[item.productId];
        if (!product.priced) {
            // The service counts quantities in 32 bits; more prints than that
            // all get the price of the largest count it can name.
            const auto q = static_cast<std::int32_t>(std::min<std::uint64_t>(
                product.quantity, std::numeric_limits<std::int32_t>::max()));
            // A failed lookup counts as priced too, so it is not repeated for the product's later
            // items; their amounts come from a default Money.
            if (lumetra::Failed(unitPrice(item.productId, q, &product.unit)))
                product.unit = lumetra::Money{};
            product.priced = true;
        }
        lumetra::Money amount;
        if (lumetra::MoneyMul(product.unit, item.quantity, &amount) != lumetra::S_OK)
            estimate.total = MoneyValue::Overflowed();
        else
            estimate.total.Add(amount);
        estimate.prints += item.quantity;
    }
    return estimate;
}

} // namespace orbisend
