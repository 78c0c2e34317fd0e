/*
 * Answers date and time questions from one notion of "now" and splits second counts into display
 * fields. The getters for the current date go through LocalNow, which takes its seconds from
 * GetCurTime, so they follow the server time once it is known. Day differences are computed on
 * calendar dates turned into day numbers, not on elapsed seconds. No state is kept here, so each
 * call reads the clock again.
 */
#include "TimeWraper.h"

#include <cstdio>

#include "StoreQueries.h"
#include "v3oTimer.h"

namespace Lumora {

namespace {

std::tm LocalTime(time_t time)
{
    std::tm local{};
    // A failed conversion gives an all-zero tm, which callers see as year 1900, month 1, day 0.
    if (localtime_r(&time, &local) == nullptr)
        return std::tm{};
    return local;
}

// One int through a printf format; the separators are appended as they are,
// so any separator length fits.
std::string Number(int value, const char* format)
{
    // The longest int has 11 characters with its sign, so it fits with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace

void TimeWraper::GetCurSystemTime(uint64_t& ms)
{
    // Bypasses the server time, so this value can differ from GetCurTime.
    ms = v3oTimerGetUST();
}

void TimeWraper::GetCurTime(long& seconds)
{
    long server = 0;
    if (StoreQueries::Get().ServerTime(server)) {
        seconds = server;
        return;
    }
    seconds = static_cast<long>(std::time(nullptr));
}

std::tm TimeWraper::LocalNow()
{
    long now = 0;
    GetCurTime(now);
    return LocalTime(static_cast<time_t>(now));
}

void TimeWraper::GetCurTime(int& date, int& clock)
{
    const std::tm now = LocalNow();
    // 7 March 2024 at 14:05 gives date 20240307 and clock 1405; later dates compare greater.
    date = (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
    clock = now.tm_hour * 100 + now.tm_min;
}

void TimeWraper::GetTimeInfo(time_t time, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    const std::tm t = LocalTime(time);
    if (year != nullptr)
        *year = t.tm_year + 1900;
    if (month != nullptr)
        *month = t.tm_mon + 1;
    if (day != nullptr)
        *day = t.tm_mday;
    if (hour != nullptr)
        *hour = t.tm_hour;
    if (minute != nullptr)
        *minute = t.tm_min;
    if (second != nullptr)
        *second = t.tm_sec;
}

int TimeWraper::GetYear()
{
    // Separate getter calls can fall on both sides of midnight; fields that must agree should come
    // from one GetTimeInfo call.
    return LocalNow().tm_year + 1900;
}

int TimeWraper::GetMonth()
{
    return LocalNow().tm_mon + 1;
}

int TimeWraper::GetDay()
{
    return LocalNow().tm_mday;
}

int TimeWraper::GetWeekDay()
{
    return LocalNow().tm_wday;
}

int TimeWraper::GetYearDay()
{
    return LocalNow().tm_yday;
}

int TimeWraper::GetTimeYearDay(time_t time)
{
    return LocalTime(time).tm_yday;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
long TimeWraperCivilDays(long year, long month, long day)
{
    // Years are counted from March, so a leap day comes last and January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, which keeps yearOfEra within 0 to 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    // The month term gives the days before a month counted from March: 0 for March, 31 for April,
    // 61 for May.
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and the last number moves day 0 to 1970-01-01: that date gives
    // era 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

long TimeWraperLocalDays(const std::tm& t)
{
    return TimeWraperCivilDays(t.tm_year + 1900L, t.tm_mon + 1L, t.tm_mday);
}

} // namespace

int TimeWraper::GetDaysAgo(time_t time)
{
    return static_cast<int>(TimeWraperLocalDays(LocalNow()) - TimeWraperLocalDays(LocalTime(time)));
}

void TimeWraper::GetTimeFormatDataBySeconds(int secs, int* days, int* hours, int* minutes, int* seconds)
{
    // 90061 seconds give 1 day, 1 hour, 1 minute and 1 second. Division truncates toward zero, so
    // negative input gives fields that are negative or zero.
    if (days != nullptr)
        *days = secs / 86400;
    const int inDay = secs % 86400;
    if (hours != nullptr)
        *hours = inDay / 3600;
    const int inHour = inDay % 3600;
    if (minutes != nullptr)
        *minutes = inHour / 60;
    if (seconds != nullptr)
        *seconds = inHour % 60;
}

std::string TimeWraper::GetFormatMinutesTimeStringBySeconds(int secs, const std::string& separator)
{
    int minutes = 0;
    int seconds = 0;
    // With ":" as separator, 3725 seconds give "02:05": the hour is split off and not shown.
    GetTimeFormatDataBySeconds(secs, nullptr, nullptr, &minutes, &seconds);
    return Number(minutes, "%02d") + separator + Number(seconds, "%02d");
}

std::string TimeWraper::GetYearTimeString(const std::string& separator)
{
    // One reading serves all six fields, so they belong to the same second. Month and day are not
    // padded: with "-" the result looks like 2024-3-7-14-05-09.
    const std::tm now = LocalNow();
    return Number(now.tm_year + 1900, "%d") + separator + Number(now.tm_mon + 1, "%d") + separator +
           Number(now.tm_mday, "%d") + separator + Number(now.tm_hour, "%02d") + separator +
           Number(now.tm_min, "%02d") + separator + Number(now.tm_sec, "%02d");
}

} // namespace Lumora
