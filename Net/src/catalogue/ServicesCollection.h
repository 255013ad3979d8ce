// The print services of the services answer.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/Service.h"

namespace lumetra::net {

// Adds to the shared collection base the making of a service object and the search by id.
class CLumetraServicesCollection final
    : public CatalogueCollection<CLumetraServicesCollection, ILumetraServicesCollection,
                                 ILumetraService> {
public:
    using CatalogueCollection::CatalogueCollection;

    // The service gets the collection's connection, through which it later resolves its country
    // code.
    HRESULT MakeElement(const XmlNode& element, ILumetraService** item) {
        return CreateService(element, source().connection, item);
    }
    HRESULT Find(LONG id, ILumetraService** item) override;
};

} // namespace lumetra::net
