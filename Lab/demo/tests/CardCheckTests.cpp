/*
 * Runs CardCheck::Verify over a table of numbers and expiries and compares the status of each; the
 * date is fixed, so the clock has no part in the results.
 */
#include "CardCheck.h"
#include "ServiceStatus.h"

#include <gtest/gtest.h>

namespace lumetra::lab::demo {
namespace {

using namespace std::chrono;

TEST(CardCheckTest, ChecksDigitsCheckDigitExpiryAndTheDeclinedList) {
    // Expiries are year then month, so 3006 is the month of this date and 3005 the one before.
    year_month_day today{year{2030}, month{6}, day{15}};
    // This number passes the Luhn sum (8 + 2 = 10), so its check digit is not what declines it.
    std::vector<std::string> declined = {"4000000000000002"};
    struct Case {
        const char* number;
        const char* expiry;
        int status;
    } cases[] = {
        {"4111111111111111", "3012", kOk},
        {"4111111111111111", "3006", kOk}, // this month still counts
        {"4111111111111111", "3005", kCardExpired},
        {"4111111111111111", "2912", kCardExpired},
        {"4111111111111112", "3012", kCardDeclined}, // check digit
        {"4000000000000002", "3012", kCardDeclined}, // listed
        {"41111111111", "3012", kCardDeclined},      // too short for a card
        {"4111 1111 1111 1111", "3012", kBadParameter},
        {"4111111111111111", "3013", kBadParameter},
        {"4111111111111111", "12-30", kBadParameter},
        {"", "3012", kBadParameter},
    };
    // EXPECT_EQ lets later rows run after a mismatch, and the message tells which row it was.
    for (const Case& c : cases) {
        EXPECT_EQ(CardCheck::Verify(c.number, c.expiry, today, declined), c.status)
            << c.number << " " << c.expiry;
    }
}

} // namespace
} // namespace lumetra::lab::demo
