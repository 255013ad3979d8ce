// The products of one product group in the order the product page lists
// them: ascending SortOrder, products of equal SortOrder in the order the
// service sent them.
#pragma once

#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <vector>

namespace orbisend {

// Empty when the catalogue cannot be read; the collection's group filter is
// cleared again afterwards, since other readers share the view.
std::vector<lumetra::ComPtr<lumetra::net::ILumetraProduct>>
GroupProducts(lumetra::net::ILumetraProductsCollection* products,
              lumetra::net::ILumetraProductGroup* group);

} // namespace orbisend
