// The rows of a price calculation, over the answer that was current when
// the breakdown was asked for.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "lumetra/net/LumetraOrder.h"

namespace lumetra::net {

class CLumetraOrderBreakdownCollection final
    : public CatalogueCollection<CLumetraOrderBreakdownCollection, ILumetraOrderBreakdownCollection,
                                 ILumetraOrderBreak> {
public:
    // `source.container` is the answer's root element; `connection` resolves
    // the rows' products and may be null.
    CLumetraOrderBreakdownCollection(CatalogueSource source, ComPtr<ILumetraConnection> connection)
        : CatalogueCollection(std::move(source)), connection_(std::move(connection)) {}

    HRESULT MakeElement(const XmlNode& row, ILumetraOrderBreak** item);
    HRESULT Find(ILumetraProduct* product, ILumetraOrderBreak** row) override;
    HRESULT FindProductID(LONG productId, ILumetraOrderBreak** row) override;

private:
    ComPtr<ILumetraConnection> connection_;
};

} // namespace lumetra::net
