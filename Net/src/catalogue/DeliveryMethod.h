// A delivery method of the catalogue, over one Delivery element.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateDeliveryMethod(const XmlNode& element, ILumetraDeliveryMethod** method);

} // namespace lumetra::net
