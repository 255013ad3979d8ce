// A catalogue product's print values as the print geometry wants them.
#pragma once

#include "PrintGeometry.h"

#include <lumetra/net/LumetraNet.h>

namespace orbisend {

// On failure `geometry` is left as it was.
lumetra::HRESULT ReadProductGeometry(lumetra::net::ILumetraProduct* product,
                                     ProductGeometry* geometry);

} // namespace orbisend
