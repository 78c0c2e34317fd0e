#pragma once

#include <string>

// Local-time periods of the SDK's day and month counters, read from the
// shared clock (SdkClock) so that tests can cross a midnight.
namespace AnaLocalCalendar {

// "yyyy-MM-dd" of the local day holding `seconds` (since 1970).
std::string DayText(double seconds);
// "yyyy-MM" of the local month holding `seconds`.
std::string MonthText(double seconds);
// Seconds from `seconds` to the start of the next local day; above 0.
double SecondsToNextMidnight(double seconds);

} // namespace AnaLocalCalendar
