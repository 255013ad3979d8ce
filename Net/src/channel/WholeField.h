// Strict conversions of an answer's field text: the whole field is the value
// or there is none. White space around the value is the document's layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumetra::net {

// Decimal digits with an optional leading '-'; none when out of 64 bits.
// `tooLarge` tells a well-formed value that does not fit from a malformed one.
std::optional<std::int64_t> WholeInteger(std::string_view text, bool* tooLarge = nullptr);
// A finite decimal number with an optional leading '-', optional fraction
// and exponent; no "inf", "nan", hexadecimal or leading '+'.
std::optional<double> WholeDecimal(std::string_view text);

} // namespace lumetra::net
