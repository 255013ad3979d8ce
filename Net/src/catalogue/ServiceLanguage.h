// A language of a service, over one child of its Languages element.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateServiceLanguage(const XmlNode& element, ILumetraServiceLanguage** language);

} // namespace lumetra::net
