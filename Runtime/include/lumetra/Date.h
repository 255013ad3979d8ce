// Automation dates: days since 30 December 1899 as a double, the fraction
// being the time of day.
#pragma once

#include "Status.h"

#include <ctime>

namespace lumetra {

using DATE = double;

inline constexpr double kUnixEpochAsDate = 25569.0; // 1970-01-01

DATE DateFromUnixTime(std::time_t seconds, long nanoseconds = 0);
std::time_t UnixTimeFromDate(DATE date);
// Calendar parts (no time zone applied); E_INVALIDARG for an impossible date.
HRESULT DateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out);

} // namespace lumetra
