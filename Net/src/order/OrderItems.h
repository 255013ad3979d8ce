// The items of any order, as its public list gives them.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraOrder.h"

#include <vector>

namespace lumetra::net {

// The order's items in list order, through a view of their own.
HRESULT ReadOrderItems(ILumetraOrder* order, std::vector<ComPtr<ILumetraItem>>* items);

} // namespace lumetra::net
