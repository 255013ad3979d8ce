// The delivery methods of the catalogue, with their default.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/DeliveryMethod.h"

namespace lumetra::net {

// Passes itself to the base as the first template argument. MakeElement is a plain member, not an
// override, so the base can reach it only through that derived type; keep its name and signature.
class CLumetraDeliveryMethodsCollection final
    : public CatalogueCollection<CLumetraDeliveryMethodsCollection,
                                 ILumetraDeliveryMethodsCollection, ILumetraDeliveryMethod> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraDeliveryMethod** item) {
        return CreateDeliveryMethod(element, item);
    }
    HRESULT get_Default(ILumetraDeliveryMethod** item) override;
    HRESULT Find(LONG id, ILumetraDeliveryMethod** item) override;
};

} // namespace lumetra::net
