#pragma once
// Numbers and dates in the settings file, which mean the same under every
// locale, and dates and times in the user's regional format for the
// diagnostic log (the one file that follows the process locale, LC_TIME,
// which the programs take from the environment at start-up).
//
// Date-time values are days since 30 December 1899 with the time of day as
// fraction.

#include <optional>
#include <string>
#include <string_view>

namespace satrove {

// The regional decimal separator ("," under a Polish locale).
char RegionalDecimalSeparator();

// Shortest text that reads back the same double, with a decimal point
// whatever the locale ("2021.5", "1e-07").
std::string FormatSettingsFloat(double value);
// A point or a comma as the decimal separator (files written under a Polish
// locale hold "2021,5"), an optional sign and exponent, blanks around;
// nothing else (no infinities, no thousands separators). The same under
// every locale.
std::optional<double> ParseSettingsFloat(std::string_view text);

// The date part of a date-time as year-month-day ("2021-07-15"), whatever
// the locale.
std::string FormatSettingsDate(double dateTime);
// A date as FormatSettingsDate writes it, or in the regional short date form
// that older settings files hold; no time of day. Three groups of digits:
//   - a first group of three or four digits is the year: year, month, day;
//   - otherwise the separator tells the order: the current locale's order
//     when its own short date uses that separator, else month/day/year for
//     "/" (the C and American form) and day, month, year for any other
//     ("05.07.2021", as Polish and most European locales write it);
//   - a day and month that make no date in that order are tried the other
//     way round ("07/15/60" is 15 July under every locale);
//   - a year of one or two digits lies within 50 years of the current one.
std::optional<double> ParseSettingsDate(std::string_view text);

// The date part of a date-time in the regional short date format.
std::string FormatRegionalDate(double dateTime);
// The time of day in the regional long time format.
std::string FormatRegionalTime(double dateTime);

// The current local date and time.
double NowDateTime();

} // namespace satrove
