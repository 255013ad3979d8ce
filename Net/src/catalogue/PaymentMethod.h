// A payment method of the catalogue, over one Payment element.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreatePaymentMethod(const XmlNode& element, ILumetraPaymentMethod** method);

} // namespace lumetra::net
