// Money as people read it: plain decimals for machines, the currency's own
// conventions for people.
#pragma once

#include "lumetra/Money.h"

#include <string>

namespace lumetra::cli {

// "12.50": rounded half away from zero to hundredths.
std::string MoneyAmount(Money money);
// As the desktop program shows it: "12,50 CHF" (the currency's home locale).
std::string MoneyText(Money money, const std::string& currency);

} // namespace lumetra::cli
