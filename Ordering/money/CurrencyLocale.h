// The locale whose currency conventions show amounts of a currency: a fixed
// table for the currencies the services use, the user's own locale for any
// other.
#pragma once

#include <QLocale>
#include <optional>
#include <string_view>

namespace orbisend {

// Exact, case-sensitive lookup; nothing for an unknown or empty code.
std::optional<QLocale> TableLocaleForCurrency(std::string_view code);
QLocale LocaleForCurrency(std::string_view code);

} // namespace orbisend
