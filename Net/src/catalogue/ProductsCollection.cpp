/*
 * Looks products up by XPath and switches the visible list between all products and those of one
 * group. The filter object and the element list change together in put_GroupFilter. get_Default
 * needs a filter to be set first, since it searches for the default of that group.
 */
#include "catalogue/ProductsCollection.h"

namespace lumetra::net {

HRESULT CLumetraProductsCollection::get_Default(ILumetraProduct** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] {
        if (!filter_) {
            SetErrorInfoFromResource(MSG_NO_PRODUCT_GROUP_FILTER);
            return E_FAIL;
        }
        LONG id = 0;
        HRESULT hr = filter_->get_ID(&id);
        if (Failed(hr))
            return hr;
        std::string group = UnsignedId(id);
        // XPath compares text with regard to case, so "Y" and "y" take a query each. The first is
        // probed without reporting anything, and the not-found message is left to the second. A
        // product marked "Y" thus wins over an earlier one marked "y".
        std::string upper = "Product[ProductGroup=" + group + " and Default=\"Y\"]";
        if (source().container.selectSingleNode(upper))
            return findByPath(upper, MSG_NO_DEFAULT_PRODUCT, item);
        return findByPath("Product[ProductGroup=" + group + " and Default=\"y\"]",
                          MSG_NO_DEFAULT_PRODUCT, item);
    });
}

HRESULT CLumetraProductsCollection::put_GroupFilter(ILumetraProductGroup* group) {
    return Guarded([&] {
        if (!group) {
            filter_ = nullptr;
            setElements(all_);
            return S_OK;
        }
        // The id is read before anything changes, so a group that cannot give one leaves the old
        // filter and list in place.
        LONG id = 0;
        HRESULT hr = group->get_ID(&id);
        if (Failed(hr))
            return hr;
        std::string path = "Product[GroupId=\"" + UnsignedId(id) + "\"]";
        // A group without products gives an empty list, not an error.
        setElements(source().container.selectNodes(path));
        filter_ = group;
        return S_OK;
    });
}

HRESULT CLumetraProductsCollection::get_GroupFilter(ILumetraProductGroup** group) {
    if (!group)
        return E_INVALIDARG;
    *group = nullptr;
    if (!filter_)
        return S_FALSE;
    // The caller receives a reference of its own and has to release it.
    return filter_.CopyTo(group);
}

HRESULT CLumetraProductsCollection::Find(LONG id, ILumetraProduct** item) {
    if (!item)
        return E_INVALIDARG;
    return Guarded([&] {
        return findByPath("Product[Pid=\"" + UnsignedId(id) + "\"]", MSG_PRODUCT_NOT_FOUND, item);
    });
}

} // namespace lumetra::net
