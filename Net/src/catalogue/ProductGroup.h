// A product group of the catalogue, over one Group element.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateProductGroup(const XmlNode& element, ConnectionRef connection,
                           ILumetraProductGroup** group);

} // namespace lumetra::net
