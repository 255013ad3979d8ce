// Money as people read it: two decimals and the service's currency.
#pragma once

#include <string>

#include "lumetra/Money.h"

namespace lumetra::cli {

// "12.50": rounded half away from zero to hundredths.
std::string MoneyAmount(Money money);
// "12.50 CHF"
std::string MoneyText(Money money, const std::string& currency);

} // namespace lumetra::cli
