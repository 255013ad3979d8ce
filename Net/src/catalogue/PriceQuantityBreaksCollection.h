// The quantity levels of a product, with a first level built from the
// product's own price where the list has none.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/PriceQuantityBreak.h"

#include <optional>

namespace lumetra::net {

class CLumetraPriceQuantityBreaksCollection final
    : public CatalogueCollection<CLumetraPriceQuantityBreaksCollection,
                                 ILumetraPriceQuantityBreaksCollection,
                                 ILumetraPriceQuantityBreak> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraPriceQuantityBreak** item);
    HRESULT Find(LONG quantity, ILumetraPriceQuantityBreak** item) override;

private:
    // The level "from 1 print on, the container's Price", built once.
    HRESULT syntheticLevel(XmlNode* level);

    std::optional<XmlNode> synthetic_;
};

} // namespace lumetra::net
