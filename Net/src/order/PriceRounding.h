// Rounding a price to the steps a service shows its prices in.
#pragma once

#include "lumetra/Money.h"

namespace lumetra::net {

// `value` rounded to a multiple of `stepThousandths` thousandths of the
// currency unit: positive amounts to the nearest step with halves going up,
// negative amounts towards zero. A step of 0, or of more than 1,000,000
// units (also a negative one), leaves the value as it is.
HRESULT RoundToStep(Money value, LONG stepThousandths, Money* rounded);

} // namespace lumetra::net
