// The language codes accepted with the "L" option.
#pragma once

#include <string_view>

namespace orbisend {

// Exactly three characters that, upper-cased, are one of the listed codes.
bool IsAcceptedLanguageCode(std::string_view code);

} // namespace orbisend
