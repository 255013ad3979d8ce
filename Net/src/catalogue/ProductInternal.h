// What the order objects ask of a product: its price within an order, where
// the quantity break is reached by all prints of the product together.
#pragma once

#include "lumetra/Money.h"
#include "lumetra/net/LumetraOrder.h"

namespace lumetra::net {

class ILumetraProductInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("2D7B5B1E-6C0A-4F3E-9A51-0E8B7C44A913");

    // The unit price at the order's total quantity of this product, times
    // `itemQuantity`.
    virtual HRESULT get_QuantityPrice(LONG itemQuantity, ILumetraOrder* order, Money* price) = 0;
    // The unit price at the order's total quantity of this product.
    virtual HRESULT get_UnitPriceInOrder(ILumetraOrder* order, Money* price) = 0;
};

} // namespace lumetra::net
