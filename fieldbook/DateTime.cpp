/*
 * Converts between calendar dates and a day count whose day 0 is 30 December 1899. DaysFromCivil
 * and CivilFromDays do the calendar arithmetic on a zero point of their own, and EncodeDate and
 * DecodeDate shift it by kEpoch. EncodeDate checks nothing, so TryParseIsoDate validates the parts
 * it has read before it encodes them. No state is kept between calls.
 */
#include "fieldbook/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace satrove {
namespace {

// Days from 1 January of year 0 (proleptic Gregorian) to the given date;
// the usual civil-from-days arithmetic on 400-year eras.
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years start in March here, so the leap day ends a year and January and February belong to
    // the year before. The count is 0 on 1 March of year 0; that offset cancels out when kEpoch is
    // subtracted: 1 March 1900 gives 693960 - 693899 = day 61.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe);
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the era's leap days first lets the division by 365 give 0..399, also on the last
    // day of an era: 145999 / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

// A constant of the compiler, so that a date encoded while other static
// values are being set up (before this file's own) is right too.
constexpr long long kEpoch = DaysFromCivil(1899, 12, 30);

bool IsValidDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

bool ReadDigits(std::string_view text, int& value) {
    if (text.empty())
        return false;
    // std::from_chars would accept a leading minus, so "-5" has to be refused here.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

double EncodeDate(int year, int month, int day) {
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
}

void DecodeDate(double dateTime, int& year, int& month, int& day) {
    CivilFromDays(static_cast<long long>(std::floor(dateTime)) + kEpoch, year, month, day);
}

double DateOf(double dateTime) { return std::trunc(dateTime); }

int DayOfWeek(double dateTime) {
    // Day 0, 30 December 1899, was a Saturday.
    long long days = static_cast<long long>(std::floor(dateTime)) % 7;
    // The remainder of a negative number is negative in C++: day -1 becomes 6 here and gives 6, a
    // Friday.
    if (days < 0)
        days += 7;
    return static_cast<int>((days + 6) % 7) + 1;
}

bool TryParseIsoDate(std::string_view text, double& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int year = 0, month = 0, day = 0;
    if (!ReadDigits(text.substr(0, 4), year) || !ReadDigits(text.substr(5, 2), month) ||
        !ReadDigits(text.substr(8, 2), day))
        return false;
    if (year < 1900 || !IsValidDate(year, month, day))
        return false;
    date = EncodeDate(year, month, day);
    return true;
}

std::string FormatIsoDate(double dateTime) {
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

double FirstRawDate() { return EncodeDate(FirstRawYear, 1, 1); }

double LastRawDate() { return EncodeDate(LastRawYear, 12, 31); }

bool InRawDateWindow(double dateTime) {
    // The floor keeps the hours of the last day inside the window; NaN fails both comparisons and
    // counts as outside.
    const double day = std::floor(dateTime);
    return day >= FirstRawDate() && day <= LastRawDate();
}

int FullRawYear(int twoDigitYear) {
    const int century = FirstRawYear / 100 * 100;
    // 80 gives 1980 and stays; 79 gives 1979, before the window, and becomes 2079.
    const int year = century + twoDigitYear;
    return year < FirstRawYear ? year + 100 : year;
}

} // namespace satrove
