#include "order/Luhn.h"

namespace lumetra::net {

bool PassesLuhn(std::string_view text) {
    // The digit sum of twice each digit.
    static constexpr int kDoubled[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    int sum = 0;
    int digits = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it < '0' || *it > '9')
            continue;
        int digit = *it - '0';
        // The position counts digits from the right, so separators shift nothing: "1 8" gives 8 +
        // 2 = 10 and passes.
        sum += (digits % 2 == 0) ? digit : kDoubled[digit];
        ++digits;
    }
    return digits > 0 && sum % 10 == 0;
}

std::string DigitsOf(std::string_view text) {
    // One allocation: growing would leave parts of a card number behind.
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

} // namespace lumetra::net
