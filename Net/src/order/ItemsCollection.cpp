/*
 * Walks an order's item list by index or by a cursor, and forwards additions and clearing to that
 * order. No items are copied here: each call reads the order's current list, so changes made
 * elsewhere show up at once. The stepping calls share one cursor, and the enumerator handed out is
 * the collection itself.
 */
#include "order/ItemsCollection.h"

#include "catalogue/CatalogueCollection.h"
#include "order/Order.h"

namespace lumetra::net {

CLumetraItemsCollection::CLumetraItemsCollection(ComPtr<CLumetraOrder> order)
    : order_(std::move(order)) {
}

CLumetraItemsCollection::~CLumetraItemsCollection() = default;

// The caller gets another reference to this same object, so enumeration goes on from wherever the
// cursor stands.
HRESULT CLumetraItemsCollection::get__NewEnum(IEnumVARIANT** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = this;
    AddRef();
    return S_OK;
}

HRESULT CLumetraItemsCollection::get_Item(LONG index, ILumetraItem** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    const auto& items = order_->items();
    // The sign is tested first, since a negative index would turn into a huge unsigned one in the
    // cast.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return E_INVALIDARG;
    return items[static_cast<std::size_t>(index)].CopyTo(item);
}

HRESULT CLumetraItemsCollection::get_Count(LONG* count) {
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<LONG>(order_->items().size());
    return S_OK;
}

HRESULT CLumetraItemsCollection::get_First(ILumetraItem** item) {
    if (!item)
        return E_INVALIDARG;
    cursor_ = 0;
    return get_Next(item);
}

HRESULT CLumetraItemsCollection::get_Next(ILumetraItem** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    const auto& items = order_->items();
    // A list that has shrunk below the cursor also ends the walk here.
    if (cursor_ >= items.size())
        return S_FALSE;
    return items[cursor_++].CopyTo(item);
}

HRESULT CLumetraItemsCollection::Reset() {
    cursor_ = 0;
    return S_OK;
}

HRESULT CLumetraItemsCollection::Add(ILumetraItem* item) {
    return Guarded([&] {
        HRESULT hr = order_->AddItem(item);
        if (Succeeded(hr))
            cursor_ = 0;
        return hr;
    });
}

HRESULT CLumetraItemsCollection::Clear() {
    order_->ClearItems();
    cursor_ = 0;
    return S_OK;
}

// Hands out one item per call: with two items, three calls give S_OK, S_OK and S_FALSE, the last
// with an empty variant and fetched at 0.
HRESULT CLumetraItemsCollection::Next(ULONG count, Variant* items, ULONG* fetched) {
    if (!items || count != 1)
        return E_INVALIDARG;
    if (fetched)
        *fetched = 0;
    items->clear();
    ComPtr<ILumetraItem> item;
    HRESULT hr = get_Next(item.GetAddressOf());
    if (hr != S_OK)
        return hr;
    *items = Variant(ComPtr<IUnknown>(item.Get()));
    if (fetched)
        *fetched = 1;
    return S_OK;
}

HRESULT CLumetraItemsCollection::Skip(ULONG) {
    return E_NOTIMPL;
}

HRESULT CLumetraItemsCollection::Clone(IEnumVARIANT** copy) {
    if (copy)
        *copy = nullptr;
    return E_NOTIMPL;
}

} // namespace lumetra::net
