// Whole numbers in text a person wrote: a flag's value, a field of a customer file.
#pragma once

#include <string>

namespace orbisend {

// A whole number from text, or OrderFailure naming `what`.
long ParseNumber(const std::string& text, const std::string& what);

} // namespace orbisend
