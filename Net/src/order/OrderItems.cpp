/*
 * Copies an order's items into a vector by walking the list it gets from get_Items.
 */
#include "order/OrderItems.h"

namespace lumetra::net {

HRESULT ReadOrderItems(ILumetraOrder* order, std::vector<ComPtr<ILumetraItem>>* items) {
    items->clear();
    ComPtr<ILumetraItemsCollection> list;
    HRESULT hr = order->get_Items(list.GetAddressOf());
    if (Failed(hr))
        return hr;
    LONG count = 0;
    if (Failed(hr = list->get_Count(&count)))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraItem> item;
        // The count promised this item, so an early end or a null one is an error; items read
        // before it stay in the vector.
        if (list->get_Next(item.GetAddressOf()) != S_OK || !item)
            return E_UNEXPECTED;
        items->push_back(std::move(item));
    }
    return S_OK;
}

} // namespace lumetra::net
