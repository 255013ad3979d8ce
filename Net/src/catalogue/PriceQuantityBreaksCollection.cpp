/*
 * Picks the quantity level that applies to a number of prints. Find scans the listed levels from
 * the end and, when none applies, wraps a level built from the container's Price.
 */
#include "catalogue/PriceQuantityBreaksCollection.h"

#include <string>

namespace lumetra::net {

HRESULT CLumetraPriceQuantityBreaksCollection::MakeElement(const XmlNode& element,
                                                           ILumetraPriceQuantityBreak** item) {
    return CreatePriceQuantityBreak(element, item);
}

HRESULT CLumetraPriceQuantityBreaksCollection::Find(LONG quantity,
                                                    ILumetraPriceQuantityBreak** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    if (quantity < 0)
        return E_INVALIDARG;
    return Guarded([&] {
        const XmlNodeList& levels = source().elements;
        // The first match from the end wins, so the list has to ascend by MinQty. With levels 1,
        // 10 and 50, a quantity of 12 skips 50 and takes 10.
        for (long i = levels.length() - 1; i >= 0; --i) {
            XmlNode level = *levels.item(i);
            LONG minimum = 0;
            HRESULT hr = ReadNodeLong(level, "MinQty", true, &minimum);
            if (Failed(hr))
                return hr;
            if (minimum <= quantity)
                return MakeElement(level, item);
        }
        // Reached when the list is empty or even its lowest level is above the quantity.
        XmlNode level;
        HRESULT hr = syntheticLevel(&level);
        if (Failed(hr))
            return hr;
        return MakeElement(level, item);
    });
}

HRESULT CLumetraPriceQuantityBreaksCollection::syntheticLevel(XmlNode* level) {
    // The member is set last, so a failed price read leaves it empty and the next call tries
    // again.
    if (!synthetic_) {
        LONG price = 0;
        HRESULT hr = ReadNodeLong(source().container, "Price", true, &price);
        if (Failed(hr))
            return hr;
        XmlDocument document = XmlDocument::CreateEmpty();
        XmlNode root = document.createRoot("Level");
        root.appendElement("MinQty", "1");
        root.appendElement("Price", std::to_string(price));
        synthetic_ = root;
    }
    *level = *synthetic_;
    return S_OK;
}

} // namespace lumetra::net
