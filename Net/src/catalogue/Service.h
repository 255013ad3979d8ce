// A print service on offer, over one Service element of the services answer.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateService(const XmlNode& element, ConnectionRef connection, ILumetraService** service);

} // namespace lumetra::net
