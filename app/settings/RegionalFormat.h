#pragma once
// Numbers and dates in the user's regional format, for the settings file
// and the diagnostic log (the program's other files never use it). The
// format follows the process locale (LC_NUMERIC, LC_TIME), which the
// programs take from the environment at start-up.
//
// Date-time values are days since 30 December 1899 with the time of day as
// fraction.

#include <optional>
#include <string>
#include <string_view>

namespace satrove {

// The regional decimal separator ("," under a Polish locale).
char RegionalDecimalSeparator();

// Shortest text that reads back the same double, regional separator.
std::string FormatRegionalFloat(double value);
// Accepts the regional separator or a point, an optional sign and exponent,
// blanks around; nothing else (no infinities, no thousands separators).
std::optional<double> ParseRegionalFloat(std::string_view text);

// The date part of a date-time in the regional short date format.
std::string FormatRegionalDate(double dateTime);
// A date in the regional short date format (day, month and year in the
// locale's order; any non-digit separates); no time of day.
std::optional<double> ParseRegionalDate(std::string_view text);
// The time of day in the regional long time format.
std::string FormatRegionalTime(double dateTime);

// The current local date and time.
double NowDateTime();

} // namespace satrove
