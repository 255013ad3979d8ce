// What the lab's card processor says about a card: the Luhn check digit, the expiry, and a
// list of numbers that are always declined.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab::demo {

class CardCheck {
public:
    // `number`: the card's digits; `expiry`: "YYMM". Returns kOk, kBadParameter (no digits or
    // an expiry that is not YYMM), kCardDeclined (wrong length or check digit, or listed) or
    // kCardExpired (before the month of `today`).
    static int Verify(std::string_view number, std::string_view expiry,
                      std::chrono::year_month_day today, const std::vector<std::string>& declined);
    static bool PassesLuhn(std::string_view digits);
};

} // namespace lumetra::lab::demo
