// What the connection, the items and the products ask of an order. Never
// leaves the module.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraOrder.h"
#include "xml/XmlDocument.h"

#include <memory>
#include <mutex>

namespace lumetra::net {

class OrderLink;
using OrderRef = std::shared_ptr<OrderLink>;

class ILumetraOrderInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("D715A46F-74E4-4734-BE5E-CA3520C81D29");

    // A CalcOrder answer: the source of the prices; the order counts as
    // calculated again.
    virtual HRESULT SetCalculationDocument(const XmlDocument& document) = 0;
    // A StartOrder answer: the source of the order's ID.
    virtual HRESULT SetStartDocument(const XmlDocument& document) = 0;
    // An AddOrderItems answer, which prices the order as CalcOrder does.
    virtual HRESULT SetItemsDocument(const XmlDocument& document) = 0;
    // The prints of a product over the whole order: the quantities of the
    // listed items of that product. Counted from the list, so no item change
    // needs telling the order.
    virtual HRESULT GetProductQuantity(LONG productId, LONG* quantity) = 0;
    // The way back from an item to this order, which does not keep it alive.
    virtual HRESULT GetLink(OrderRef* link) = 0;
};

// The way back from an item to its order. It does not own the order: the
// order holds its items, and an owning reference back would keep both alive
// for ever. The order cuts the link when it goes.
class OrderLink {
public:
    explicit OrderLink(ILumetraOrder* order) : order_(order) {}

    // A new reference to the order, or null once it is gone.
    ComPtr<ILumetraOrder> lock() const {
        std::lock_guard guard(mutex_);
        return ComPtr<ILumetraOrder>(order_);
    }
    void cut() {
        std::lock_guard guard(mutex_);
        order_ = nullptr;
    }

private:
    mutable std::mutex mutex_;
    ILumetraOrder* order_;
};

} // namespace lumetra::net
