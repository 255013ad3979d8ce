// Rounding helpers shared by the geometry units. All of them work on
// non-negative values only, where "add one half and cut" is round-half-up.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace orbisend::geometry_math {

inline constexpr std::int64_t kMaxSide = std::numeric_limits<std::int32_t>::max();

// a / b rounded half up, for a >= 0 and b > 0, without forming 2 × a.
inline std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    if (2 * (a % b) >= b) {
        ++quotient;
    }
    return quotient;
}

// a × b / c with rounding, as the platform's MulDiv does, for a, b in the
// 32-bit range, a, b >= 0 and c > 0; the product cannot overflow 64 bits.
inline std::int64_t MulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c) {
    return RoundedQuotient(a * b, c);
}

// x + 0.5 cut to an integer, kept as a double so that a huge x cannot make
// the conversion undefined; callers range-check before converting.
inline double Nearest(double x) {
    return std::trunc(x + 0.5);
}

} // namespace orbisend::geometry_math
