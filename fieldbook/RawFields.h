#pragma once
// The value formats of the fields of a RAW field book, written as a rover
// writes them and read strictly: a value that is not spelled so is refused
// rather than guessed.
//
//   fixed    -?digits[.digits]        metres, PDOP           "147.565", "-0.004"
//   integer  -?digits (32-bit)        satellites, epochs     "12"
//   DMS      -?D.MMSS[fraction]       degrees, minutes, seconds and their
//                                     decimal fraction       "52.1459999973370"
//   time     hh:nn:ss (24-hour)       time of day            "08:14:00"
//   date     mm-dd-yy                 day of the survey      "07-15-21"

#include <stdexcept>
#include <string>
#include <string_view>

namespace satrove {

// A number no record may hold: one that is not finite, or a date outside the
// two-digit-year window (FirstRawDate()..LastRawDate()). Every setting and
// point is checked before a run writes anything, so this is a fault of the
// program; the run stops and an existing output stays as it was.
class RecordValueError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Writing. The functions taking a field name (the record's two-letter
// prefix, such as "HT") throw RecordValueError for a number the field
// cannot hold; the message names the field.

// Degrees as D.MMSSfffffffff: whole degrees, a point, two digits of
// minutes, two of seconds and nine of the seconds' fraction. A fraction
// that rounds up to a whole second carries into seconds, minutes, degrees.
// Any double has a text: "NAN", "INF" and "-INF" for the values that are
// not finite.
std::string FormatDMS(double degrees);
// Appends FormatDMS(degrees) to `text`.
void AppendDMS(std::string& text, double degrees);
// Appends FormatDMS(degrees) of a finite value.
void AppendRawDms(std::string& text, double degrees, std::string_view field);
// FormatFixed(decimals, value) of a finite value, and appended to `text`.
std::string RawFixed(int decimals, double value, std::string_view field);
void AppendRawFixed(std::string& text, int decimals, double value, std::string_view field);
std::string RawDate(double dateTime); // "mm-dd-yy" of the whole-day part
std::string RawTime(double dateTime); // "hh:nn:ss": rounded to the millisecond, then the seconds cut
void AppendRawTime(std::string& text, double dateTime);
std::string RawHeight(double height); // F3, empty for NoValue

// Reading. Every reader answers false for a malformed value and leaves its
// output untouched.
bool ParseRawFixed(std::string_view text, double& value);
bool ParseRawInteger(std::string_view text, int& value);
// Decimal degrees; minutes and seconds must be below 60.
bool ParseRawDms(std::string_view text, double& degrees);
// Seconds since midnight, 0..86399.
bool ParseRawTime(std::string_view text, int& seconds);
// Days since 30 December 1899. The file keeps only the year's last two
// digits, read in the window the writer uses (FullRawYear): 00..79 are
// 2000..2079, 80..99 are 1980..1999.
bool ParseRawDate(std::string_view text, double& date);

} // namespace satrove
