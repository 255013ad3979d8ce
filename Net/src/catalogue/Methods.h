// Product groups, payment methods and delivery methods of a service's
// catalogue, and their collections.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

// Only the group factory takes a connection, for the later lookup of the default product; payment
// and delivery methods need nothing beyond their element.
HRESULT CreateProductGroup(const XmlNode& element, ConnectionRef connection,
                           ILumetraProductGroup** group);
HRESULT CreatePaymentMethod(const XmlNode& element, ILumetraPaymentMethod** method);
HRESULT CreateDeliveryMethod(const XmlNode& element, ILumetraDeliveryMethod** method);

// The three collections differ in the element they wrap and the queries they use. Each names
// itself as the first template argument of the base, through which the base can reach the
// non-virtual MakeElement.
class CLumetraProductGroupsCollection final
    : public CatalogueCollection<CLumetraProductGroupsCollection, ILumetraProductGroupsCollection,
                                 ILumetraProductGroup> {
public:
    using CatalogueCollection::CatalogueCollection;

    // Hands on the connection of the collection's own source, so a group made here looks up
    // products in that same connection.
    HRESULT MakeElement(const XmlNode& element, ILumetraProductGroup** item) {
        return CreateProductGroup(element, source().connection, item);
    }
    HRESULT Find(LONG id, ILumetraProductGroup** item) override;
};

class CLumetraPaymentMethodsCollection final
    : public CatalogueCollection<CLumetraPaymentMethodsCollection, ILumetraPaymentMethodsCollection,
                                 ILumetraPaymentMethod> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraPaymentMethod** item) {
        return CreatePaymentMethod(element, item);
    }
    // Searches by Payid, the child that the payment method's get_ID reads.
    HRESULT Find(LONG id, ILumetraPaymentMethod** item) override;
};

class CLumetraDeliveryMethodsCollection final
    : public CatalogueCollection<CLumetraDeliveryMethodsCollection, ILumetraDeliveryMethodsCollection,
                                 ILumetraDeliveryMethod> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraDeliveryMethod** item) {
        return CreateDeliveryMethod(element, item);
    }
    // An entry flagged Y wins over one flagged y, wherever the two stand in the list.
    HRESULT get_Default(ILumetraDeliveryMethod** item) override;
    HRESULT Find(LONG id, ILumetraDeliveryMethod** item) override;
};

} // namespace lumetra::net
