// The text a form value is sent as. Numbers are written the same way in every
// locale (a full stop before decimals), as a receiving script parses them.
#pragma once

#include "lumetra/Money.h"
#include "lumetra/Variant.h"

#include <string>

namespace lumetra::net {

// Up to 15 significant digits, no trailing zeros, an exponent ("1E+20",
// "1E-05") for very large and very small magnitudes.
std::string FormTextFromDouble(double value);
// The amount in currency units without trailing zeros: "12.5", "-3", "0.0001".
std::string FormTextFromMoney(Money value);
// Empty → empty text, truth values → "-1" / "0", numbers and money as above.
// An object has no text form: DISP_E_TYPEMISMATCH.
HRESULT FormTextFromVariant(const Variant& value, std::string* text);

} // namespace lumetra::net
