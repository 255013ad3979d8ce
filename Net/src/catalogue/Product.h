// A product of the logged-in service's catalogue, and the rule that picks
// a unit price for a quantity.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateProduct(const XmlNode& element, ConnectionRef connection, ILumetraProduct** product);

// The unit price of the product element for `quantity` prints: the price of
// the last level (in document order) whose MinQty the quantity reaches, else
// the product's own Price; 0 for no prints. A negative quantity counts as
// its absolute value.
HRESULT UnitPriceForQuantity(const XmlNode& product, LONG quantity, Money* price);

} // namespace lumetra::net
