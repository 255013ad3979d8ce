/*
 * Does fixed-point arithmetic on amounts held as a scaled 64-bit integer, and converts them from
 * hundredths and to and from doubles and text. Operations that can leave the 64-bit range return
 * E_ARITHMETIC_OVERFLOW.
 */
#include "lumetra/Money.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumetra {

HRESULT MoneyAdd(Money a, Money b, Money* out) {
    if (!out)
        return E_INVALIDARG;
    // The builtin stores the wrapped sum even on overflow, so the result counts only when S_OK is
    // returned. MoneySub and MoneyMul work the same way.
    if (__builtin_add_overflow(a.int64, b.int64, &out->int64))
        return E_ARITHMETIC_OVERFLOW;
    return S_OK;
}

HRESULT MoneySub(Money a, Money b, Money* out) {
    if (!out)
        return E_INVALIDARG;
    if (__builtin_sub_overflow(a.int64, b.int64, &out->int64))
        return E_ARITHMETIC_OVERFLOW;
    return S_OK;
}

HRESULT MoneyMul(Money a, std::int64_t factor, Money* out) {
    if (!out)
        return E_INVALIDARG;
    if (__builtin_mul_overflow(a.int64, factor, &out->int64))
        return E_ARITHMETIC_OVERFLOW;
    return S_OK;
}

HRESULT MoneyFromHundredths(std::int64_t hundredths, Money* out) {
    if (!out)
        return E_INVALIDARG;
    out->int64 = 0;
    // 1234 hundredths are stored as 123400.
    if (__builtin_mul_overflow(hundredths, std::int64_t{100}, &out->int64)) {
        out->int64 = 0;
        return E_ARITHMETIC_OVERFLOW;
    }
    return S_OK;
}

HRESULT MoneyFromDouble(double units, Money* out) {
    if (!out)
        return E_INVALIDARG;
    // Rounds to the nearest step, halves away from zero. NaN and infinity pass through and are
    // caught by the isfinite test below.
    double scaled = std::round(units * Money::kScale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 ||
        scaled < -9223372036854775808.0)
        return E_ARITHMETIC_OVERFLOW;
    out->int64 = static_cast<std::int64_t>(scaled);
    return S_OK;
}

double MoneyToDouble(Money m) {
    return static_cast<double>(m.int64) / Money::kScale;
}

std::string MoneyToString(Money m) {
    // Work in unsigned so that the most negative amount prints correctly.
    bool negative = m.int64 < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(m.int64) : static_cast<std::uint64_t>(m.int64);
    char buffer[32];
    // The sign is printed separately because a whole part of 0 would lose it. The fraction is
    // padded to four digits, so a remainder of 5 prints as 0005.
    std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / Money::kScale),
                  static_cast<unsigned long long>(magnitude % Money::kScale));
    return buffer;
}

} // namespace lumetra
