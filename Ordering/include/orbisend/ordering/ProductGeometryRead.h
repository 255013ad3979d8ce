// A product's print values read from its catalogue object, for the print
// geometry.
#pragma once

#include "orbisend/ordering/PrintGeometry.h"

#include <lumetra/net/LumetraNet.h>

namespace orbisend {

// The first failing getter's status; `result` is written only on success.
lumetra::HRESULT ReadProductGeometry(lumetra::net::ILumetraProduct* product,
                                     ProductGeometry* result);

} // namespace orbisend
