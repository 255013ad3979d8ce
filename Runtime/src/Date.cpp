/*
 * Converts Unix seconds and calendar parts to day counts by shifting the origin to 1970 and
 * scaling by the seconds in a day. DateFromParts checks its parts before DaysFromCivil counts the
 * whole days, then adds the time as a fraction. The way back from a date yields whole seconds.
 */
#include "lumetra/Date.h"

#include <cmath>

namespace lumetra {

namespace {
constexpr double kSecondsPerDay = 86400.0;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years run from March here, which puts the leap day last; January and February belong to the
    // year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
} // namespace

DATE DateFromUnixTime(std::time_t seconds, long nanoseconds) {
    return kUnixEpochAsDate + (static_cast<double>(seconds) + nanoseconds / 1e9) / kSecondsPerDay;
}

std::time_t UnixTimeFromDate(DATE date) {
    // Rounds, since a day fraction is rarely exact in binary and truncating could lose a second.
    return static_cast<std::time_t>(std::llround((date - kUnixEpochAsDate) * kSecondsPerDay));
}

HRESULT DateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out) {
    if (!out)
        return E_INVALIDARG;
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return E_INVALIDARG;
    int days = kDaysInMonth[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    if (day > days)
        return E_INVALIDARG;
    long long sinceEpoch =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    *out = kUnixEpochAsDate + static_cast<double>(sinceEpoch) +
           (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
    return S_OK;
}

} // namespace lumetra
