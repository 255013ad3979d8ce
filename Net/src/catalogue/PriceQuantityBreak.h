// A quantity level of a product: from how many prints on which unit price
// applies, over one Level element.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreatePriceQuantityBreak(const XmlNode& element, ILumetraPriceQuantityBreak** item);

} // namespace lumetra::net
