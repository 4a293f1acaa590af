/*
 * Turns day-number doubles into text and back in two forms: settings text, written the same under
 * every locale, and regional text, which strftime lays out by the process's C locale. The date and
 * time writers go through ToTm, which throws std::invalid_argument outside its range.
 * ParseSettingsDate borrows the regional writer: it formats a known date to learn the locale's
 * order of day, month and year. The code keeps no state of its own, so regional results follow
 * whatever locale is set at the time of the call.
 */
#include "appcore/RegionalFormat.h"

#include "points/TextFiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace satrove {
namespace {

using namespace std::chrono;

// Day 0, so 31 December 1899 is 1 and a negative number is an earlier date.
constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};

// Broken-down local date of a day number; the time of day from its fraction.
std::tm ToTm(double dateTime) {
    // 1 January 1 to 31 December 9999.
    if (!(dateTime >= -693593.0 && dateTime < 2958466.0))
        throw std::invalid_argument("date out of range");
    // Rounding down, not towards zero, keeps the fraction at 0 or above for early dates: -1.25 is
    // day -2 plus 0.75, 18:00 on 28 December 1899.
    const double whole = std::floor(dateTime);
    const year_month_day ymd{kDayZero + days{static_cast<long long>(whole)}};
    long long secondsOfDay = std::llround((dateTime - whole) * 86400.0);
    // A fraction just under 1 can round to 86400, which would make hour 24; it is held at 23:59:59
    // so that it still fits the date already taken.
    if (secondsOfDay >= 86400)
        secondsOfDay = 86399;
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(secondsOfDay / 3600);
    tm.tm_min = static_cast<int>(secondsOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(secondsOfDay % 60);
    tm.tm_isdst = -1;
    // strftime may consult the weekday and the day of the year.
    const sys_days day = sys_days{ymd};
    tm.tm_wday = static_cast<int>(weekday{day}.c_encoding());
    tm.tm_yday = static_cast<int>((day - sys_days{ymd.year() / January / 1}).count());
    return tm;
}

// strftime returns 0 when the text does not fit, and the result is then empty.
std::string Strftime(const char* format, const std::tm& tm) {
    std::array<char, 256> buffer{};
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), format, &tm);
    return std::string(buffer.data(), n);
}

// The groups are views into `text`, which has to outlive them.
std::vector<std::string_view> DigitGroups(std::string_view text) {
    std::vector<std::string_view> groups;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] >= '0' && text[i] <= '9') {
            const std::size_t start = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                ++i;
            groups.push_back(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return groups;
}

// The regional short date of a date whose parts cannot be confused.
std::string RegionalProbeDate() {
    return FormatRegionalDate(static_cast<double>((sys_days{year{2033} / December / 25} - kDayZero).count()));
}

// Order of day ('d'), month ('m') and year ('y') in the regional short date.
std::string RegionalDateOrder(const std::string& probe) {
    std::string order;
    for (std::string_view group : DigitGroups(probe)) {
        if (group == "25")
            order += 'd';
        else if (group == "12")
            order += 'm';
        else if (group == "2033" || group == "33")
            order += 'y';
    }
    // ParseSettingsDate indexes three letters, so a shorter order falls back: "25 Dec 2033" yields
    // only "dy" and gives "dmy".
    if (order.size() != 3 || order.find('d') == std::string::npos || order.find('m') == std::string::npos)
        return "dmy";
    return order;
}

// The character after the first group of digits; 0 when there is none.
char SeparatorAfterFirstGroup(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
        ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i < text.size() ? text[i] : '\0';
}

// The order of day, month and year in a date written with `separator`
// (see ParseSettingsDate).
std::string DateOrderFor(std::string_view firstGroup, char separator) {
    if (firstGroup.size() >= 3)
        return "ymd";
    // Under the C locale the probe is "12/25/33", so "05/07/2021" takes its month-first order,
    // while "05.07.2021" does not match and falls to day first.
    const std::string probe = RegionalProbeDate();
    if (SeparatorAfterFirstGroup(probe) == separator)
        return RegionalDateOrder(probe);
    return separator == '/' ? "mdy" : "dmy";
}

std::optional<year_month_day> MakeDate(int y, int m, int d) {
    // Checked before the casts, since chrono's month and day hold only small values reliably; ok()
    // then refuses days such as 30 February.
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok())
        return std::nullopt;
    return ymd;
}

} // namespace

char RegionalDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    // One char cannot hold a separator of several bytes, so such a locale gets the point.
    if (conv && conv->decimal_point && conv->decimal_point[0] != '\0' && conv->decimal_point[1] == '\0')
        return conv->decimal_point[0];
    return '.';
}

std::string FormatSettingsFloat(double value) {
    std::array<char, 64> buffer{};
    // The shortest form of a double needs at most 24 characters, so the buffer suffices.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::optional<double> ParseSettingsFloat(std::string_view text) {
    std::string s(TrimBlanks(text));
    // std::from_chars takes no leading plus, so one is dropped here.
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    if (s.empty() || s.front() == '+')
        return std::nullopt;
    bool seenSeparator = false;
    for (char& c : s) {
        if (c == ',' || c == '.') {
            // A second separator is refused, so "1,234.5" is no number here.
            if (seenSeparator)
                return std::nullopt;
            seenSeparator = true;
            c = '.';
        } else if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Demanding that the whole text is consumed refuses "5-3", which passes the character test but
    // stops after the 5; "1e999" fails through ec.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatSettingsDate(double dateTime) {
    const std::tm tm = ToTm(dateTime);
    std::array<char, 32> buffer{};
    const int n =
        std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(n, 0)));
}

std::string FormatRegionalDate(double dateTime) { return Strftime("%x", ToTm(dateTime)); }

std::string FormatRegionalTime(double dateTime) { return Strftime("%X", ToTm(dateTime)); }

std::optional<double> ParseSettingsDate(std::string_view text) {
    const std::string_view trimmed = TrimBlanks(text);
    const std::vector<std::string_view> groups = DigitGroups(trimmed);
    if (groups.size() != 3)
        return std::nullopt;
    // Anything but digits and separators (a time of day, words) is not a date.
    for (char c : trimmed)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return std::nullopt;
    const std::string order = DateOrderFor(groups[0], SeparatorAfterFirstGroup(trimmed));
    int parts[3] = {0, 0, 0}; // day, month, year
    int yearDigits = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view group = groups[i];
        // Four digits at most cannot overflow an int, so the from_chars result needs no check.
        if (group.size() > 4)
            return std::nullopt;
        int value = 0;
        std::from_chars(group.data(), group.data() + group.size(), value);
        const int index = order[i] == 'd' ? 0 : order[i] == 'm' ? 1 : 2;
        parts[index] = value;
        if (index == 2)
            yearDigits = static_cast<int>(group.size());
    }
    int y = parts[2];
    if (yearDigits <= 2) {
        // A two-digit year lies within 50 years of the current one.
        const int current = static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year());
        // Starts in the current century, then shifts into a window of exactly 100 years. In 2025
        // that is 1975 to 2074: "74" stays 2074, while "75" becomes 2075 and then 1975.
        y += current / 100 * 100;
        if (y < current - 50)
            y += 100;
        else if (y > current + 49)
            y -= 100;
    }
    // "07/15/60" written month first is read the same whichever order was
    // guessed: a month of 15 cannot be.
    std::optional<year_month_day> ymd = MakeDate(y, parts[1], parts[0]);
    // The swap also serves year-first text: "2021-15-07" is 15 July. "30.02.2021" fails both ways.
    if (!ymd && parts[0] <= 12)
        ymd = MakeDate(y, parts[0], parts[1]);
    if (!ymd)
        return std::nullopt;
    return static_cast<double>((sys_days{*ymd} - kDayZero).count());
}

double NowDateTime() {
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    // A later call may overwrite what localtime points to, so it is copied at once.
    if (const std::tm* tm = std::localtime(&seconds))
        local = *tm;
    const year_month_day ymd{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    // std::tm stops at whole seconds; the milliseconds come from the same clock reading.
    const double millis = static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    const double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + millis / 1000.0;
    return static_cast<double>((sys_days{ymd} - kDayZero).count()) + secondsOfDay / 86400.0;
}

} // namespace satrove
