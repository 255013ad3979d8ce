// Products of the logged-in service's catalogue, their quantity levels and
// the rule that picks a unit price for a quantity.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateProduct(const XmlNode& element, ConnectionRef connection,
                      ILumetraProduct** product);

// The unit price of the product element for `quantity` prints: the price of
// the last level (in document order) whose MinQty the quantity reaches, else
// the product's own Price; 0 for no prints. A negative quantity counts as
// its absolute value.
HRESULT UnitPriceForQuantity(const XmlNode& product, LONG quantity, Money* price);

class CLumetraProductsCollection final
    : public CatalogueCollection<CLumetraProductsCollection, ILumetraProductsCollection, ILumetraProduct> {
public:
    explicit CLumetraProductsCollection(CatalogueSource source)
        : CatalogueCollection(source), all_(std::move(source.elements)) {}

    HRESULT MakeElement(const XmlNode& element, ILumetraProduct** item) {
        return CreateProduct(element, source().connection, item);
    }
    HRESULT get_Default(ILumetraProduct** item) override;
    HRESULT put_GroupFilter(ILumetraProductGroup* group) override;
    HRESULT get_GroupFilter(ILumetraProductGroup** group) override;
    HRESULT Find(LONG id, ILumetraProduct** item) override;

private:
    XmlNodeList all_;
    ComPtr<ILumetraProductGroup> filter_;
};

class CLumetraPriceQuantityBreaksCollection final
    : public CatalogueCollection<CLumetraPriceQuantityBreaksCollection, ILumetraPriceQuantityBreaksCollection,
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
