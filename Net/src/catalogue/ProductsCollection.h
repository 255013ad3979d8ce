// The products of the logged-in service's catalogue, optionally narrowed
// to one product group.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/Product.h"

namespace lumetra::net {

// Works with two lists: the base's current elements, which the group filter replaces, and the full
// list, from which they are restored.
class CLumetraProductsCollection final
    : public CatalogueCollection<CLumetraProductsCollection, ILumetraProductsCollection,
                                 ILumetraProduct> {
public:
    // The base is initialized before the members, so it gets its copy of the source first and only
    // then are the elements moved into all_.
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
    // Null while no filter is set; get_Default then fails and get_GroupFilter gives S_FALSE.
    ComPtr<ILumetraProductGroup> filter_;
};

} // namespace lumetra::net
