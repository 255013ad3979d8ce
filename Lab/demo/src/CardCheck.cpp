/*
 * Judges a card by checks in a fixed order, where the first failure decides the answer: form,
 * length and check digit, expiry, then the declined list. A listed card that has also expired is
 * therefore reported as expired.
 */
#include "CardCheck.h"

#include "ServiceStatus.h"

#include <algorithm>

namespace lumetra::lab::demo {

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Goes from the right, doubling every second digit and taking 9 off results above 9. For 59 the 9
// stays, 5 becomes 10 and then 1, and the sum of 10 passes. Characters must already be known to be
// digits.
bool CardCheck::PassesLuhn(std::string_view digits) {
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int digit = *it - '0';
        if (doubled) {
            digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

int CardCheck::Verify(std::string_view number, std::string_view expiry,
                      std::chrono::year_month_day today, const std::vector<std::string>& declined) {
    if (!AllDigits(number) || expiry.size() != 4 || !AllDigits(expiry)) {
        return kBadParameter;
    }
    // Years fall in 2000 to 2099: 2704 gives year 2027 and month 4.
    int year = 2000 + (expiry[0] - '0') * 10 + (expiry[1] - '0');
    int month = (expiry[2] - '0') * 10 + (expiry[3] - '0');
    if (month < 1 || month > 12) {
        return kBadParameter;
    }
    if (number.size() < 12 || number.size() > 19 || !PassesLuhn(number)) {
        return kCardDeclined;
    }
    int nowYear = static_cast<int>(today.year());
    int nowMonth = static_cast<int>(static_cast<unsigned>(today.month()));
    if (year < nowYear || (year == nowYear && month < nowMonth)) {
        return kCardExpired;
    }
    if (std::find(declined.begin(), declined.end(), number) != declined.end()) {
        return kCardDeclined;
    }
    return kOk;
}

} // namespace lumetra::lab::demo
