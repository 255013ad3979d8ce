// The workspace's items become the order's items, in list order. The order's
// earlier items go first; an item whose product the service no longer offers
// is left out, as is any item the object model refuses. The caller learns
// which, so that it can tell the user.
#pragma once

#include "orbisend/ordering/CheckoutItem.h"

#include <lumetra/net/LumetraOrder.h>
#include <vector>

namespace orbisend {

// The positions in `items` of those left out, through `leftOut`. Fails only
// when the order's items or the service's products cannot be read.
lumetra::HRESULT FillOrderItems(lumetra::net::ILumetraOrder* order,
                                const std::vector<CheckoutItem>& items,
                                std::vector<std::size_t>* leftOut);

} // namespace orbisend
