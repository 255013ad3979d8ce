// The product groups of the catalogue.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/ProductGroup.h"

namespace lumetra::net {

// Gives the shared collection base what differs for groups: how an element becomes an object and
// how an id is searched.
class CLumetraProductGroupsCollection final
    : public CatalogueCollection<CLumetraProductGroupsCollection, ILumetraProductGroupsCollection,
                                 ILumetraProductGroup> {
public:
    using CatalogueCollection::CatalogueCollection;

    // Hands on the collection's connection, which the group needs later to look up its default
    // product.
    HRESULT MakeElement(const XmlNode& element, ILumetraProductGroup** item) {
        return CreateProductGroup(element, source().connection, item);
    }
    HRESULT Find(LONG id, ILumetraProductGroup** item) override;
};

} // namespace lumetra::net
