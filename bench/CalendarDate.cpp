/*
 * Converts between ISO dates and day numbers counted from 1970-01-01 using the std::chrono civil
 * calendar, and formats a day number with a second of the day as date-time text.
 */
#include "CalendarDate.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace CalendarDate {

int parse(const std::string &isoDate)
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // sscanf must fill all three fields. date.ok() then rejects dates the pattern accepts but the
    // calendar lacks, such as 2023-02-30.
    if (std::sscanf(isoDate.c_str(), "%d-%u-%u", &year, &month, &day) != 3)
        throw std::invalid_argument("not a date: " + isoDate);
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
    if (!date.ok())
        throw std::invalid_argument("not a date: " + isoDate);
    // Example: 1970-01-02 yields 1, and earlier dates give negative numbers.
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::string text(int dayNumber, int secondOfDay)
{
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{dayNumber}}};
    char buffer[32];
    // Example: secondOfDay 3725 prints 01:02:05 (3725 / 3600 = 1, 3725 / 60 % 60 = 2, 3725 % 60 =
    // 5).
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
    return buffer;
}

} // namespace CalendarDate
