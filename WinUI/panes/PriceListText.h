// The quantity price list of a product, one line per price level:
// "1..49 -- 0.45 CHF", "50..99 -- 0.39 CHF", "100+ -- 0.33 CHF".
#pragma once

#include <QString>
#include <lumetra/net/LumetraNet.h>
#include <string>

namespace orbisend {

inline constexpr int kPriceListMaxChars = 1023;

// Prices through FormatMoney in `currency`. Empty when the product's prices
// cannot be read; at most kPriceListMaxChars, cut after a whole line.
QString PriceListText(lumetra::net::ILumetraProduct* product, const std::string& currency);

} // namespace orbisend
