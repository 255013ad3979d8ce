// The payment methods of the catalogue.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/PaymentMethod.h"

namespace lumetra::net {

// Inherits the base constructors and adds only the wrapping of an element and the lookup by id.
class CLumetraPaymentMethodsCollection final
    : public CatalogueCollection<CLumetraPaymentMethodsCollection, ILumetraPaymentMethodsCollection,
                                 ILumetraPaymentMethod> {
public:
    using CatalogueCollection::CatalogueCollection;

    // Needs no connection from the source, because a payment method answers from its element
    // alone.
    HRESULT MakeElement(const XmlNode& element, ILumetraPaymentMethod** item) {
        return CreatePaymentMethod(element, item);
    }
    HRESULT Find(LONG id, ILumetraPaymentMethod** item) override;
};

} // namespace lumetra::net
