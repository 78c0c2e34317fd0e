#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace Lumora {

// Time queries of the game, all in local time.
class TimeWraper
{
public:
    // Milliseconds since 1970 from the platform clock; 0 when it fails.
    static void GetCurSystemTime(uint64_t& ms);
    // Seconds since 1970: the game data's synchronised server time once
    // there is one (StoreQueries), else the system clock.
    static void GetCurTime(long& seconds);
    // date = year * 10000 + month * 100 + day; clock = hour * 100 + minute.
    static void GetCurTime(int& date, int& clock);
    // Null pointers are skipped; month 1-12, day 1-31, year with century.
    static void GetTimeInfo(time_t time, int* year, int* month, int* day, int* hour, int* minute, int* second);
    static int GetYear();
    static int GetMonth();
    static int GetDay();
    // 0 = Sunday.
    static int GetWeekDay();
    // 0-365.
    static int GetYearDay();
    static int GetTimeYearDay(time_t time);
    // Whole local calendar days from the time's date to today's date: 0 for
    // today, 1 for yesterday, also across the turn of a year; negative for
    // a date after today.
    static int GetDaysAgo(time_t time);
    static void GetTimeFormatDataBySeconds(int secs, int* days, int* hours, int* minutes, int* seconds);
    // Minutes and seconds as "%02d<separator>%02d"; whole hours are dropped.
    static std::string GetFormatMinutesTimeStringBySeconds(int secs, const std::string& separator);
    static std::string GetYearTimeString(const std::string& separator);

private:
    static std::tm LocalNow();
};

} // namespace Lumora
