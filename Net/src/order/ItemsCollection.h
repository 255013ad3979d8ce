// A view of an order's items with a cursor of its own; adding through it
// adds to the order.
#pragma once

#include "lumetra/EnumVariant.h"
#include "lumetra/Object.h"
#include "lumetra/net/LumetraOrder.h"

#include <cstddef>

namespace lumetra::net {

class CLumetraOrder;

class CLumetraItemsCollection final
    : public Object<CLumetraItemsCollection, ILumetraItemsCollection, IEnumVARIANT> {
public:
    explicit CLumetraItemsCollection(ComPtr<CLumetraOrder> order);
    ~CLumetraItemsCollection() override;

    // ILumetraItemsCollection
    HRESULT get__NewEnum(IEnumVARIANT** enumerator) override;
    HRESULT get_Item(LONG index, ILumetraItem** item) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_First(ILumetraItem** item) override;
    HRESULT get_Next(ILumetraItem** item) override;
    HRESULT Reset() override;
    HRESULT Add(ILumetraItem* item) override;
    HRESULT Clear() override;

    // IEnumVARIANT, on the same cursor as get_Next.
    HRESULT Next(ULONG count, Variant* items, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Clone(IEnumVARIANT** copy) override;

private:
    ComPtr<CLumetraOrder> order_;
    std::size_t cursor_ = 0;
};

} // namespace lumetra::net
