/*
 * Finds a print service by the text of its Seid child, with MSG_SERVICE_NOT_FOUND as the message
 * for no match.
 */
#include "catalogue/ServicesCollection.h"

namespace lumetra::net {

HRESULT CLumetraServicesCollection::Find(LONG id, ILumetraService** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] {
        return findByPath("Service[Seid=\"" + UnsignedId(id) + "\"]", MSG_SERVICE_NOT_FOUND, item);
    });
}

} // namespace lumetra::net
