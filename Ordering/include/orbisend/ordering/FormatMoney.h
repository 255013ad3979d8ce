// Money as text in a currency, written the way the currency's home locale
// writes it (the user's own locale for currencies outside the table), with
// the currency code as the symbol. Every window and the headless client
// show amounts through this one function.
#pragma once

#include "orbisend/ordering/MoneyValue.h"

#include <QString>
#include <string>

namespace orbisend {

// Empty gives "", overflow "###". The amount is rounded half away from zero
// to the locale's currency digits. An empty code uses the user's locale and
// its own symbol.
QString FormatMoney(const MoneyValue& value, const std::string& currency);
QString FormatMoney(lumetra::Money amount, const std::string& currency);

} // namespace orbisend
