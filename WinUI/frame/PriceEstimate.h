// The running price estimate of a window's items: every item is priced at
// the unit price its product has for the quantity of all items of that
// product together, so three prints of one product at 1, 2 and 3 each cost
// the price for 6.
#pragma once

#include "orbisend/ordering/MoneyValue.h"
#include "workspace/IWorkspaceItems.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <lumetra/Status.h>
#include <optional>
#include <vector>

namespace orbisend {

struct PriceEstimate {
    MoneyValue total;
    std::uint64_t prints = 0;
};

// The unit price of a product for a quantity; a failure leaves the items of
// that product out of the total (they still count as prints).
using UnitPriceLookup =
    std::function<lumetra::HRESULT(std::int32_t productId, std::int32_t quantity, lumetra::Money*)>;

// Nothing when `cancel` was set before the end.
std::optional<PriceEstimate> EstimatePrice(const std::vector<ItemQuantity>& items,
                                           const UnitPriceLookup& unitPrice,
                                           const std::atomic<bool>& cancel);

} // namespace orbisend
