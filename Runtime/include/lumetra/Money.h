// Money: a signed 64-bit count of ten-thousandths of the currency unit.
// Arithmetic is checked and fails with E_ARITHMETIC_OVERFLOW.
#pragma once

#include "Status.h"

#include <cstdint>
#include <string>

namespace lumetra {

struct Money {
    std::int64_t int64 = 0;

    static constexpr std::int64_t kScale = 10000;

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;
};

HRESULT MoneyAdd(Money a, Money b, Money* out);
HRESULT MoneySub(Money a, Money b, Money* out);
HRESULT MoneyMul(Money a, std::int64_t factor, Money* out);
// A count of hundredths, as the service sends amounts.
HRESULT MoneyFromHundredths(std::int64_t hundredths, Money* out);
HRESULT MoneyFromDouble(double units, Money* out);
double MoneyToDouble(Money m);
// Plain decimal text with four decimals, "-12.5000".
std::string MoneyToString(Money m);

} // namespace lumetra
