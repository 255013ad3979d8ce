// One row of a price calculation: a product, its quantity and unit price.
#pragma once

#include "lumetra/Object.h"
#include "lumetra/net/LumetraOrder.h"
#include "xml/XmlDocument.h"

namespace lumetra::net {

// Keeps the row and the connection it was created with, and reads the row's values on demand. Only
// get_Product needs the connection, so with a null one that getter gives E_UNEXPECTED while the
// name, quantity and prices stay readable.
class CLumetraOrderBreak final : public Object<CLumetraOrderBreak, ILumetraOrderBreak> {
public:
    CLumetraOrderBreak(XmlNode row, ComPtr<ILumetraConnection> connection)
        : row_(std::move(row)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override;
    HRESULT get_Quantity(LONG* quantity) override;
    HRESULT get_UnitPrice(Money* price) override;
    HRESULT get_TotalPrice(Money* price) override;
    HRESULT get_Product(ILumetraProduct** product) override;
    HRESULT get_ProductID(LONG* id) override;

private:
    XmlNode row_;
    ComPtr<ILumetraConnection> connection_;
};

} // namespace lumetra::net
