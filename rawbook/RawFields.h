#pragma once
// The value formats of a RAW field book, read strictly: a value that is not
// spelled as a rover writes it is refused rather than guessed. Every reader
// answers false for a malformed value and leaves its output untouched.
//
//   fixed    -?digits[.digits]        metres, PDOP           "147.565", "-0.004"
//   integer  -?digits (32-bit)        satellites, epochs     "12"
//   DMS      -?D.MMSS[fraction]       degrees, minutes, seconds and their
//                                     decimal fraction       "52.1459999973370"
//   time     hh:nn:ss (24-hour)       time of day            "08:14:00"
//   date     mm-dd-yy                 day of the survey      "07-15-21"

#include <string_view>

namespace satrove {

bool ParseRawFixed(std::string_view text, double& value);
bool ParseRawInteger(std::string_view text, int& value);
// Decimal degrees; minutes and seconds must be below 60.
bool ParseRawDms(std::string_view text, double& degrees);
// Seconds since midnight, 0..86399.
bool ParseRawTime(std::string_view text, int& seconds);
// Days since 30 December 1899. The file keeps only the year's last two
// digits, read in the window the generator writes (FullRawYear): 00..79
// are 2000..2079, 80..99 are 1980..1999.
bool ParseRawDate(std::string_view text, double& date);

} // namespace satrove
