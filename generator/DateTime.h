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

} // namespace satrove
