#include "MoneyText.h"

#include "orbisend/ordering/FormatMoney.h"

#include <cstdio>

namespace lumetra::cli {

std::string MoneyAmount(Money money) {
    bool negative = money.int64 < 0;
    // Negated as unsigned, since the smallest int64 has no positive counterpart.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(money.int64)
                                       : static_cast<std::uint64_t>(money.int64);
    // An int64 of 125050 gives 1251, so "12.51"; -49 gives 0 and no minus sign.
    std::uint64_t hundredths = (magnitude + 50) / 100;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative && hundredths ? "-" : "",
                  static_cast<unsigned long long>(hundredths / 100),
                  static_cast<unsigned long long>(hundredths % 100));
    return buffer;
}

Money Reduction(Money discount) {
    // The most negative amount has no positive twin; it is a reduction already.
    return Money{discount.int64 > 0 ? -discount.int64 : discount.int64};
}

std::string MoneyText(Money money, const std::string& currency) {
    return orbisend::FormatMoney(money, currency).toStdString();
}

} // namespace lumetra::cli
