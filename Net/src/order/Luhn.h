// The check digit rule of payment card numbers.
#pragma once

#include <string>
#include <string_view>

namespace lumetra::net {

// True when the decimal digits of `text` (every other character ignored)
// pass the Luhn check. A text without digits does not.
bool PassesLuhn(std::string_view text);

// The decimal digits of `text`, in order.
std::string DigitsOf(std::string_view text);

} // namespace lumetra::net
