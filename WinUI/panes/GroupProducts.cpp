/*
 * Narrows the shared collection to one group, copies out its products with their sort orders,
 * lifts the filter and sorts the copies. Each sort order is read once, up front, so comparing
 * makes no calls that could fail.
 */
#include "GroupProducts.h"

#include <algorithm>

namespace orbisend {

using lumetra::ComPtr;
using lumetra::LONG;
using lumetra::net::ILumetraProduct;

namespace {

struct Listed {
    ComPtr<ILumetraProduct> product;
    LONG sortOrder = 0;
};

// All or nothing: one failed read discards what was gathered, so the caller never gets a partial
// list.
std::vector<Listed> ReadFiltered(lumetra::net::ILumetraProductsCollection* products) {
    LONG count = 0;
    if (lumetra::Failed(products->get_Count(&count)))
        return {};
    std::vector<Listed> listed;
    for (LONG i = 0; i < count; ++i) {
        Listed entry;
        if (lumetra::Failed(products->get_Item(i, entry.product.GetAddressOf())) ||
            !entry.product || lumetra::Failed(entry.product->get_SortOrder(&entry.sortOrder)))
            return {};
        listed.push_back(std::move(entry));
    }
    return listed;
}

} // namespace

std::vector<ComPtr<ILumetraProduct>>
GroupProducts(lumetra::net::ILumetraProductsCollection* products,
              lumetra::net::ILumetraProductGroup* group) {
    if (!products || !group || lumetra::Failed(products->put_GroupFilter(group)))
        return {};
    std::vector<Listed> listed = ReadFiltered(products);
    // Reached after a failed read too, since ReadFiltered reports failure as an empty list.
    products->put_GroupFilter(nullptr);
    // Orders 20, 10, 20 for A, B, C give B, A, C.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return a.sortOrder < b.sortOrder; });
    std::vector<ComPtr<ILumetraProduct>> result;
    for (Listed& entry : listed)
        result.push_back(std::move(entry.product));
    return result;
}

} // namespace orbisend
