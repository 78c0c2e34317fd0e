/*
 * Turns a time in seconds since 1970 into local day and month texts and into the time left in the
 * local day, all through one conversion to broken-down local time.
 */
#include "AnaLocalCalendar.h"

#include <cmath>
#include <ctime>

namespace {

std::tm LocalTime(double seconds)
{
    // Rounds down rather than towards zero, so -0.5 belongs to second -1, before 1970.
    std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    localtime_r(&whole, &local);
    return local;
}

std::string Format(double seconds, const char* format)
{
    std::tm local = LocalTime(seconds);
    char text[32];
    size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

} // namespace

namespace AnaLocalCalendar {

std::string DayText(double seconds)
{
    return Format(seconds, "%Y-%m-%d");
}

std::string MonthText(double seconds)
{
    return Format(seconds, "%Y-%m");
}

double SecondsToNextMidnight(double seconds)
{
    std::tm next = LocalTime(seconds);
    // mktime normalises the overflow, so day 32 of January becomes 1 February.
    next.tm_mday += 1;
    next.tm_hour = 0;
    next.tm_min = 0;
    next.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies at that midnight, which can differ from
    // now.
    next.tm_isdst = -1;
    const double midnight = static_cast<double>(std::mktime(&next));
    // A day without a local midnight (a clock change at 00:00) still ends.
    return midnight > seconds ? midnight - seconds : 1;
}

} // namespace AnaLocalCalendar
