// The check of a pricing answer (CalcOrder, AddOrderItems) before the order
// keeps it: the order reads its amounts later, when the user is already
// looking at them, so an amount that cannot be read must stop the request.
#pragma once

#include "lumetra/Status.h"
#include "xml/XmlDocument.h"

namespace lumetra::net {

// S_OK when every amount, quantity and product id the answer holds is one
// the order can read; else the failure of the first that is not, with its
// error information. Absent nodes are left to the reads that require them.
HRESULT CheckPricingAnswer(const XmlDocument& answer);

} // namespace lumetra::net
