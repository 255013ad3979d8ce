/*
 * Finds a product group by the text of its GroupId child, with MSG_PRODUCT_GROUP_NOT_FOUND as the
 * message for no match.
 */
#include "catalogue/ProductGroupsCollection.h"

namespace lumetra::net {

HRESULT CLumetraProductGroupsCollection::Find(LONG id, ILumetraProductGroup** item) {
    if (!item)
        return E_INVALIDARG;
    return Guarded([&] {
        return findByPath("Group[GroupId=\"" + UnsignedId(id) + "\"]", MSG_PRODUCT_GROUP_NOT_FOUND,
                          item);
    });
}

} // namespace lumetra::net
