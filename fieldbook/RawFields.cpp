/*
 * Turns numbers, angles, dates and times into the text fields of a RAW file and reads such fields
 * back. The Raw writers refuse a value that has no valid text by throwing RecordValueError through
 * NotWritable, while FormatDMS and AppendDMS spell out NaN and infinity instead. The readers
 * answer false for malformed text and set their output only once the whole field has passed. Dates
 * go both ways through the two-digit-year window of DateTime, so writer and reader agree on the
 * century.
 */
#include "fieldbook/RawFields.h"

#include "fieldbook/DateTime.h"
#include "points/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace satrove {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

// Two digits as a number, or -1.
int TwoDigits(std::string_view text, std::size_t at) {
    // The length is checked before the characters are touched, so a short text gives -1 instead of
    // a read past its end.
    if (at + 2 > text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1]))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Marks an absent height: RawHeight compares with it exactly and writes an empty field.
constexpr double kNoValue = 1e20;
// From this size on a double has no fractional bits left.
constexpr double kTwoPow52 = 4503599627370496.0;

// Exactly two digits of a value 0..99.
void AppendTwoDigits(std::string& text, long long value) {
    // Hundreds are dropped and a negative value would not give digits, so callers reduce the value
    // to 0..99 first.
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

// Two digits at least, as std::to_string with a leading zero below 10.
void AppendAtLeastTwoDigits(std::string& text, int n) {
    char number[16];
    char* end = std::to_chars(number, number + sizeof number, n).ptr;
    if (end - number < 2)
        text += '0';
    text.append(number, end);
}

[[noreturn]] void NotWritable(std::string_view field, const std::string& value) {
    throw RecordValueError("Błąd programu: pole " + std::string(field) +
                           " rekordu pliku RAW nie może zawierać wartości " + value + ".");
}

// The value, when it is finite; `field` names the field in the message.
double Finite(double value, std::string_view field) {
    if (!std::isfinite(value))
        NotWritable(field, std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
    return value;
}

// Longest number of digits a fixed value may carry: more cannot be a
// coordinate, a height or a precision, and keeps the conversion exact enough.
constexpr std::size_t kMaxFixedLength = 40;

} // namespace

std::string FormatDMS(double degrees) {
    std::string text;
    AppendDMS(text, degrees);
    return text;
}

// Writes degrees, a point, two digits each of minutes and seconds, then nine decimals of a second:
// 12.5078125 is 30.46875 minutes past 12 degrees, that is 30 minutes and 28.125 seconds, and reads
// "12.3028125000000".
void AppendDMS(std::string& text, double degrees) {
    if (std::isnan(degrees)) {
        text += "NAN";
        return;
    }
    if (std::isinf(degrees)) {
        text += degrees < 0 ? "-INF" : "INF";
        return;
    }
    const double whole = std::trunc(degrees);
    // The sign comes from the angle itself and is written separately, because the whole degrees of
    // -0.5 are zero and could not carry it.
    const bool negative = degrees < 0;
    const double absolute = std::fabs(degrees);
    // Such values may also exceed long long, so they must not reach the cast further down. The 13
    // zeros appended stand for minutes, seconds and decimals, which keeps the field's shape.
    if (absolute >= kTwoPow52) {
        // Whole degrees only: every digit of the integer, no fraction to carry.
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, absolute, std::chars_format::fixed, 0);
        if (negative)
            text += '-';
        text.append(buffer, result.ptr);
        text += ".0000000000000";
        return;
    }
    const double m = (absolute - std::trunc(absolute)) * 60.0;
    const double s = (m - std::trunc(m)) * 60.0;
    const double f = s - std::trunc(s);

    long long wholeDegrees = static_cast<long long>(std::fabs(whole));
    int minutes = static_cast<int>(std::trunc(m));
    int seconds = static_cast<int>(std::trunc(s));
    std::string fraction = FormatFixed(9, f);
    if (fraction.rfind("0.", 0) == 0) {
        fraction.erase(0, 2);
    } else {
        // The fraction rounded up to a whole second: carry it, so the text
        // keeps its shape and reads as the rounded angle.
        fraction = "000000000";
        ++seconds;
    }
    // Seconds must be carried before minutes, since a carry can run through both:
    // 29.99999999999999 has 59 minutes and 59 seconds with a fraction that rounds to 1, and
    // becomes "30.0000000000000". Without this the text would hold 60, which ParseRawDms refuses.
    if (seconds >= 60) {
        seconds -= 60;
        ++minutes;
    }
    if (minutes >= 60) {
        minutes -= 60;
        ++wholeDegrees;
    }
    if (negative)
        text += '-';
    char number[24];
    text.append(number, std::to_chars(number, number + sizeof number, wholeDegrees).ptr);
    text += '.';
    AppendAtLeastTwoDigits(text, minutes);
    AppendAtLeastTwoDigits(text, seconds);
    text += fraction;
}

void AppendRawDms(std::string& text, double degrees, std::string_view field) {
    // Finite throws before anything is appended, so the NAN and INF texts of AppendDMS cannot get
    // into a record this way.
    AppendDMS(text, Finite(degrees, field));
}

std::string RawFixed(int decimals, double value, std::string_view field) {
    return FormatFixed(decimals, Finite(value, field));
}

void AppendRawFixed(std::string& text, int decimals, double value, std::string_view field) {
    AppendFixed(text, decimals, Finite(value, field));
}

std::string RawDate(double dateTime) {
    // NaN and infinity are outside the window too; they must not go to FormatIsoDate, whose cast
    // to an integer is undefined for them.
    if (!InRawDateWindow(dateTime))
        NotWritable("DT", std::isfinite(dateTime) ? FormatIsoDate(dateTime) : "nan/inf");
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    std::string text;
    AppendTwoDigits(text, month);
    text += '-';
    AppendTwoDigits(text, day);
    text += '-';
    AppendTwoDigits(text, ((year % 100) + 100) % 100);
    return text;
}

void AppendRawTime(std::string& text, double dateTime) {
    // Rounding the whole value to the millisecond first lets 11:59:59.9996
    // carry into 12:00:00; the seconds are then cut.
    constexpr long long kMsPerDay = 86400000LL;
    // The remainder drops the whole days and turns a time rounded up to midnight into 00:00:00
    // rather than 24:00:00. A fraction of 0.5 gives 43200000 ms, written as "12:00:00".
    long long ms = std::llround(std::fabs(Finite(dateTime, "TM")) * static_cast<double>(kMsPerDay)) % kMsPerDay;
    const long long seconds = ms / 1000;
    AppendTwoDigits(text, seconds / 3600);
    text += ':';
    AppendTwoDigits(text, seconds / 60 % 60);
    text += ':';
    AppendTwoDigits(text, seconds % 60);
}

std::string RawTime(double dateTime) {
    std::string text;
    AppendRawTime(text, dateTime);
    return text;
}

std::string RawHeight(double height) { return height == kNoValue ? std::string() : RawFixed(3, height, "EL"); }

bool ParseRawFixed(std::string_view text, double& value) {
    if (text.empty() || text.size() > kMaxFixedLength)
        return false;
    std::string_view body = text;
    if (body.front() == '-')
        body.remove_prefix(1);
    const auto point = body.find('.');
    // Digits are required on both sides of a point, which refuses ".5", "5." and a lone minus, as
    // well as the "inf" and "nan" that std::from_chars would accept.
    if (point == std::string_view::npos) {
        if (!AllDigits(body))
            return false;
    } else if (!AllDigits(body.substr(0, point)) || !AllDigits(body.substr(point + 1))) {
        return false;
    }
    double parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseRawInteger(std::string_view text, int& value) {
    std::string_view body = text;
    if (!body.empty() && body.front() == '-')
        body.remove_prefix(1);
    if (!AllDigits(body))
        return false;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A number too large for an int, such as 2147483648, passes the digit check and is refused
    // here.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ParseRawDms(std::string_view text, double& degrees) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && body.front() == '-') {
        negative = true;
        body.remove_prefix(1);
    }
    const auto point = body.find('.');
    // One to three digits of degrees are allowed, so the later conversion to int cannot overflow
    // and its result needs no check.
    if (point == std::string_view::npos || point == 0 || point > 3)
        return false;
    const std::string_view whole = body.substr(0, point);
    const std::string_view rest = body.substr(point + 1);
    if (!AllDigits(whole) || rest.size() < 4 || !AllDigits(rest))
        return false;
    const int minutes = TwoDigits(rest, 0);
    const int wholeSeconds = TwoDigits(rest, 2);
    if (minutes >= 60 || wholeSeconds >= 60)
        return false;
    int wholeDegrees = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), wholeDegrees);
    if (wholeDegrees > 360)
        return false;
    // The seconds with their fraction, read as one decimal number.
    double seconds = wholeSeconds;
    const std::string_view fraction = rest.substr(4);
    if (!fraction.empty()) {
        // Joins the digits after the minutes into a decimal: "3028125000000" gives "28.125000000".
        // Digits past the twentieth decimal are ignored, being far below the precision of a
        // double.
        std::string secondsText = std::string(rest.substr(2, 2)) + "." + std::string(fraction.substr(0, 20));
        std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), seconds, std::chars_format::fixed);
    }
    const double value = wholeDegrees + minutes / 60.0 + seconds / 3600.0;
    // The sign applies to the finished sum, so "-0.3000" reads as -0.5 although its whole degrees
    // are zero.
    degrees = negative ? -value : value;
    return true;
}

bool ParseRawTime(std::string_view text, int& seconds) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    const int h = TwoDigits(text, 0), m = TwoDigits(text, 3), s = TwoDigits(text, 6);
    // The tests below zero catch the -1 that TwoDigits gives for non-digits. The result is thus
    // 0..86399, and "24:00:00" is refused.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

bool ParseRawDate(std::string_view text, double& date) {
    if (text.size() != 8 || text[2] != '-' || text[5] != '-')
        return false;
    const int month = TwoDigits(text, 0), day = TwoDigits(text, 3), year = TwoDigits(text, 6);
    // The month has to be checked before it indexes kDays.
    if (month < 1 || month > 12 || day < 1 || year < 0)
        return false;
    const int fullYear = FullRawYear(year);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years depend on the full year: "02-29-00" is accepted because 00 means 2000, while
    // "02-29-79" falls in 2079 and is refused.
    const bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    date = EncodeDate(fullYear, month, day);
    return true;
}

} // namespace satrove
