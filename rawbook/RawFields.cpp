/*
 * Reads single field values in two stages: the spelling is checked character by character, and
 * only then is the number computed or handed to std::from_chars. The first stage is needed because
 * from_chars alone would also take ".5", "inf" or a number followed by other text. Each reader
 * works on local variables and writes its output just before answering true, so a missing value
 * preset by the caller survives a refusal. No state is shared between calls.
 */
#include "rawbook/RawFields.h"

#include "generator/DateTime.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace satrove {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
    // Refusing empty text here is what makes the callers reject "-", "5." and ".5".
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

// Two digits as a number, or -1.
int TwoDigits(std::string_view text, std::size_t at) {
    // The length is tested before the characters are touched. The -1 lies below every range the
    // callers accept, so it is refused there as an ordinary bad value.
    if (at + 2 > text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1]))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Longest number of digits a fixed value may carry: more cannot be a
// coordinate, a height or a precision, and keeps the conversion exact enough.
constexpr std::size_t kMaxFixedLength = 40;

} // namespace

bool ParseRawFixed(std::string_view text, double& value) {
    if (text.empty() || text.size() > kMaxFixedLength)
        return false;
    std::string_view body = text;
    if (body.front() == '-')
        body.remove_prefix(1);
    const auto point = body.find('.');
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
    // A number beyond 32 bits, such as "2147483648", passes the digit check but gives an error
    // code here.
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
    // One to three digits of degrees: this bounds the whole part to 999, so its conversion below
    // cannot overflow and needs no check.
    const auto point = body.find('.');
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
    // "52.1459999973370" splits into 52 degrees, 14 minutes and "59.999973370" seconds, about
    // 52.2499999926 degrees. At most 20 digits of the fraction are used, more than a double can
    // hold.
    const std::string_view fraction = rest.substr(4);
    if (!fraction.empty()) {
        std::string secondsText = std::string(rest.substr(2, 2)) + "." + std::string(fraction.substr(0, 20));
        std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), seconds, std::chars_format::fixed);
    }
    const double value = wholeDegrees + minutes / 60.0 + seconds / 3600.0;
    // The sign applies to the whole sum. "-0.3000" gives -0.5, although its degrees alone would
    // lose the sign.
    degrees = negative ? -value : value;
    return true;
}

bool ParseRawTime(std::string_view text, int& seconds) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    const int h = TwoDigits(text, 0), m = TwoDigits(text, 3), s = TwoDigits(text, 6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return false;
    // "08:14:00" gives 8 * 3600 + 14 * 60 = 29640.
    seconds = h * 3600 + m * 60 + s;
    return true;
}

bool ParseRawDate(std::string_view text, double& date) {
    if (text.size() != 8 || text[2] != '-' || text[5] != '-')
        return false;
    const int month = TwoDigits(text, 0), day = TwoDigits(text, 3), year = TwoDigits(text, 6);
    if (month < 1 || month > 12 || day < 1 || year < 0)
        return false;
    // The full year is needed before the day can be checked: "02-29-00" is 2000, a leap year, and
    // passes, while "02-29-21" is refused. The month was checked above because it indexes kDays.
    const int fullYear = FullRawYear(year);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    date = EncodeDate(fullYear, month, day);
    return true;
}

} // namespace satrove
