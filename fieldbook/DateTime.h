#pragma once
// Date-time values of the field book: days since 30 December 1899, the time
// of day as the fraction (one second is 1/86400 of a day). Only dates from
// 1 March 1900 on are used, so the whole-day part is the truncated value.

#include <string>
#include <string_view>

namespace satrove {

inline constexpr double SecondsPerDay = 86400.0;

// The day count of a calendar date (proleptic Gregorian).
double EncodeDate(int year, int month, int day);

// The calendar date of a day count's whole-day part.
void DecodeDate(double dateTime, int& year, int& month, int& day);

// The whole-day part of a date-time (midnight of its day).
double DateOf(double dateTime);

// 1 = Sunday, 2 = Monday, ..., 7 = Saturday.
int DayOfWeek(double dateTime);
inline constexpr int Saturday = 7;
inline constexpr int Sunday = 1;

// A duration of `seconds` as a fraction of days.
inline double SecondsToDays(double seconds) { return seconds / SecondsPerDay; }

// Reads "YYYY-MM-DD" (a real calendar date, years 1900..9999); false when
// the text is anything else.
bool TryParseIsoDate(std::string_view text, double& date);

// "YYYY-MM-DD" of a date-time's whole-day part.
std::string FormatIsoDate(double dateTime);

// The RAW file keeps only the last two digits of a year. Writer and reader
// use one window of a hundred years for them: 80..99 are 1980..1999 and
// 00..79 are 2000..2079. A date outside it cannot be written.
inline constexpr int FirstRawYear = 1980;
inline constexpr int LastRawYear = 2079;
// 1 January of FirstRawYear and 31 December of LastRawYear.
double FirstRawDate();
double LastRawDate();
// Whether the whole-day part of a date-time lies in the window.
bool InRawDateWindow(double dateTime);
// The full year of a two-digit year 0..99 in the window.
int FullRawYear(int twoDigitYear);

} // namespace satrove
