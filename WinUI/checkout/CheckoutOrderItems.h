// The workspace's items become the order's items, in list order. The order's
// earlier items go first; an item whose product the service no longer offers
// is left out, as is any item the object model refuses.
#pragma once

#include "workspace/CheckoutItem.h"

#include <lumetra/net/LumetraOrder.h>
#include <vector>

namespace orbisend {

// The number of items added, through `added`. Fails only when the order's
// items or the service's products cannot be read.
lumetra::HRESULT FillOrderItems(lumetra::net::ILumetraOrder* order,
                                const std::vector<CheckoutItem>& items, std::size_t* added);

} // namespace orbisend
