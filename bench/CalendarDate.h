#pragma once

#include <string>

// Dates of the generated data as day numbers (days since 1970-01-01) and as
// the stored text 'YYYY-MM-DD HH:MM:SS'.
namespace CalendarDate {

// Day number of an ISO date 'YYYY-MM-DD'; throws std::invalid_argument.
int parse(const std::string &isoDate);

std::string text(int dayNumber, int secondOfDay = 0);

} // namespace CalendarDate
