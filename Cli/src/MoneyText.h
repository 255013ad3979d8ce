// Money as people read it: plain decimals for machines, the currency's own
// conventions for people.
#pragma once

#include "lumetra/Money.h"

#include <string>

namespace lumetra::cli {

// "12.50": rounded half away from zero to hundredths. JSON output carries amounts as
// these strings, exact to the hundredth, as scripts already read them.
std::string MoneyAmount(Money money);
// A discount as what it does to the price: never positive, whichever sign the service gave.
Money Reduction(Money discount);
// As the desktop program shows it: "12,50 CHF" (the currency's home locale).
std::string MoneyText(Money money, const std::string& currency);

} // namespace lumetra::cli
