#include "order/OrderBreak.h"

#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"

namespace lumetra::net {

HRESULT CLumetraOrderBreak::get_Name(std::string* name) {
    if (!name)
        return E_INVALIDARG;
    name->clear();
    if (row_.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeText(row_, "Name", true, name); });
}

HRESULT CLumetraOrderBreak::get_Quantity(LONG* quantity) {
    if (!quantity)
        return E_INVALIDARG;
    *quantity = 0;
    if (row_.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeCount(row_, "Qty", true, quantity); });
}

HRESULT CLumetraOrderBreak::get_UnitPrice(Money* price) {
    if (!price)
        return E_INVALIDARG;
    *price = Money{};
    if (row_.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeCurrency(row_, "Price", true, price); });
}

HRESULT CLumetraOrderBreak::get_TotalPrice(Money* price) {
    if (!price)
        return E_INVALIDARG;
    *price = Money{};
    Money unit;
    // This call also covers the null row, which is why there is no separate test for it here.
    HRESULT hr = get_UnitPrice(&unit);
    if (Failed(hr))
        return hr;
    LONG quantity = 0;
    hr = get_Quantity(&quantity);
    if (Failed(hr))
        return hr;
    // Multiplied into a local so that the caller's price stays zero when MoneyMul fails. A unit
    // price of 0.15 and a quantity of 20 give 3.00.
    Money total;
    hr = MoneyMul(unit, quantity, &total);
    if (Succeeded(hr))
        *price = total;
    return hr;
}

HRESULT CLumetraOrderBreak::get_Product(ILumetraProduct** product) {
    if (!product)
        return E_INVALIDARG;
    *product = nullptr;
    if (row_.isNull())
        return E_UNEXPECTED;
    return Guarded([&] {
        LONG id = 0;
        HRESULT hr = get_ProductID(&id);
        if (Failed(hr))
            return hr;
        // A row can exist without a connection; its product ID can then still be read, but not
        // turned into a product.
        if (!connection_)
            return E_UNEXPECTED;
        ComPtr<ILumetraProductsCollection> products;
        hr = connection_->get_Products(products.GetAddressOf());
        if (Failed(hr))
            return hr;
        return products->Find(id, product);
    });
}

HRESULT CLumetraOrderBreak::get_ProductID(LONG* id) {
    if (!id)
        return E_INVALIDARG;
    *id = 0;
    if (row_.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeLong(row_, "Pid", true, id); });
}

} // namespace lumetra::net
