/*
 * Wraps rows of the answer as CLumetraOrderBreak objects, passing on the connection they need to
 * find their products. Both searches end in FindProductID, since a row knows its product only by
 * ID.
 */
#include "order/OrderBreakdownCollection.h"

#include "order/OrderBreak.h"

namespace lumetra::net {

HRESULT CLumetraOrderBreakdownCollection::MakeElement(const XmlNode& row,
                                                      ILumetraOrderBreak** item) {
    return CreateObject<CLumetraOrderBreak>(item, row, connection_);
}

HRESULT CLumetraOrderBreakdownCollection::Find(ILumetraProduct* product, ILumetraOrderBreak** row) {
    if (!row)
        return E_INVALIDARG;
    *row = nullptr;
    if (!product)
        return E_INVALIDARG;
    return Guarded([&] {
        LONG id = 0;
        HRESULT hr = product->get_ID(&id);
        if (Failed(hr))
            return hr;
        return FindProductID(id, row);
    });
}

HRESULT CLumetraOrderBreakdownCollection::FindProductID(LONG productId, ILumetraOrderBreak** row) {
    if (!row)
        return E_INVALIDARG;
    return Guarded([&] {
        // Product 42 is searched as Row[Pid="42"]; the ID is a number, so it needs no escaping
        // inside the quotes.
        return findByPath("Row[Pid=\"" + std::to_string(productId) + "\"]",
                          MSG_BREAKDOWN_PRODUCT_NOT_FOUND, row);
    });
}

} // namespace lumetra::net
