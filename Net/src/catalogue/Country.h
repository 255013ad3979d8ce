// A country of the countries answer, over one Country element.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateCountry(const XmlNode& element, ConnectionRef connection, ILumetraCountry** country);

} // namespace lumetra::net
