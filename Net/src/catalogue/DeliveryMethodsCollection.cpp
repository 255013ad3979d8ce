/*
 * Selects delivery methods by default flag or by id, leaving the search and the error message to
 * findByPath.
 */
#include "catalogue/DeliveryMethodsCollection.h"

namespace lumetra::net {

HRESULT CLumetraDeliveryMethodsCollection::get_Default(ILumetraDeliveryMethod** item) {
    if (!item)
        return E_INVALIDARG;
    return Guarded([&] {
        // XPath compares text case-sensitively, so both spellings are tried; an entry with y is
        // used only when none has Y.
        if (source().container.selectSingleNode("Delivery[Default=\"Y\"]"))
            return findByPath("Delivery[Default=\"Y\"]", MSG_NO_DEFAULT_DELIVERY, item);
        return findByPath("Delivery[Default=\"y\"]", MSG_NO_DEFAULT_DELIVERY, item);
    });
}

HRESULT CLumetraDeliveryMethodsCollection::Find(LONG id, ILumetraDeliveryMethod** item) {
    if (!item)
        return E_INVALIDARG;
    return Guarded([&] {
        return findByPath("Delivery[Did=\"" + UnsignedId(id) + "\"]", MSG_DELIVERY_NOT_FOUND, item);
    });
}

} // namespace lumetra::net
