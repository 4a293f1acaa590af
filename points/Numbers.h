#pragma once
// Number parsing and formatting shared by the whole program. Numbers written
// to files always use a point as decimal separator and no thousands
// separators, whatever the user's locale.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace satrove {

// Tolerant parse of hand-made text: a comma or a point is the decimal
// separator (only the first counts), blanks and letters are dropped, an
// empty text gives 0. A text still malformed after cleaning gives the value
// of its longest well-formed leading part (0 when there is none).
double StrToFloatAny(std::string_view text);
// The same reading, but nothing for a number a double cannot hold (such as
// "1e999" or "1e-999"), which StrToFloatAny reads as 0.
std::optional<double> StrToFiniteFloatAny(std::string_view text);

// Fixed notation with exactly `decimals` digits (0..20), rounded half to
// even at the scaled value; never "-0.000". Throws std::invalid_argument
// ("Invalid argument") for decimals above 20 or below 0.
std::string FormatFixed(int decimals, double value);
// Appends FormatFixed(decimals, value) to `text`.
void AppendFixed(std::string& text, int decimals, double value);

// Plane distance; each difference is rounded to double before squaring.
double Distance2D(double x1, double y1, double x2, double y2);

// (distance * cos angle, distance * sin angle), angle in radians.
std::pair<double, double> PolarOffset(double distance, double angle);

double DaysToSeconds(double days);

// A whole decimal number that fills the text: an optional "+" or "-" and
// digits, no blanks. Nothing for any other text or a number outside T.
// Locale-independent, like every number the program reads from a file.
template <typename T> std::optional<T> ParseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace satrove
