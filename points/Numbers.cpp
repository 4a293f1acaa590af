#include "points/Numbers.h"

#include "points/ExtendedKernels.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace satrove {
namespace {

// The double values of the decimal constants 1e0..1e20 and 1e-0..1e-20:
// scaling multiplies by these exact doubles, never by a computed power.
constexpr double kPow10[21] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                               1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
constexpr double kPow10Neg[21] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9, 1e-10,
                                  1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20};

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == 'E' || c == 'e'; }

// Appends the fixed notation of `value` with `decimals` digits after the
// point, without "-" before a zero.
void WriteFixed(std::string& out, int decimals, double value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const std::string_view text = result.ec == std::errc() ? std::string_view(buffer, result.ptr) : "0";
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
        out += text.substr(1);
    else
        out += text;
}

constexpr double kTwoPow50 = 1125899906842624.0;

// Appends the integer n / 10^decimals in fixed notation; never "-0.000".
void WriteScaledInteger(std::string& out, int decimals, std::int64_t n) {
    char digits[24];
    const bool negative = n < 0;
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (count <= decimals)
        digits[count++] = '0';
    char text[28];
    std::size_t length = 0;
    if (negative)
        text[length++] = '-';
    for (int i = count - 1; i >= 0; --i) {
        text[length++] = digits[i];
        if (i == decimals && decimals > 0)
            text[length++] = '.';
    }
    out.append(text, length);
}

} // namespace

namespace {

// The text StrToFloatAny reads: number characters only, a point for the
// first separator, no leading exponent letters.
std::string CleanedNumberText(std::string_view input) {
    std::string text;
    text.reserve(input.size());
    for (char c : input) {
        if (c == '.')
            c = ',';
        if (IsNumberChar(c))
            text += c;
    }
    std::size_t start = 0;
    while (start < text.size() && (text[start] == 'E' || text[start] == 'e'))
        ++start;
    text.erase(0, start);
    bool seenSeparator = false;
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        if (c == ',') {
            if (seenSeparator)
                continue;
            seenSeparator = true;
            c = '.';
        }
        cleaned += c;
    }
    return cleaned;
}

} // namespace

double StrToFloatAny(std::string_view input) {
    const std::string cleaned = CleanedNumberText(input);
    if (cleaned.empty())
        return 0.0;
    // The longest well-formed leading part counts; from_chars stops there.
    double value = 0.0;
    const auto result = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), value);
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

std::optional<double> StrToFiniteFloatAny(std::string_view input) {
    const std::string cleaned = CleanedNumberText(input);
    if (cleaned.empty())
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

std::string FormatFixed(int decimals, double value) {
    std::string text;
    AppendFixed(text, decimals, value);
    return text;
}

void AppendFixed(std::string& text, int decimals, double value) {
    if (decimals > 20 || decimals < 0)
        throw std::invalid_argument("Invalid argument");
    double s = value * kPow10[decimals];
    const double magnitude = std::fabs(s);
    if (magnitude < kTwoPow50) {
        // Round to the nearest integer, halves to even, with exact steps
        // only, so that no rounding mode enters: the conversion truncates,
        // and s minus its integer part is its fraction, exactly.
        std::int64_t n = static_cast<std::int64_t>(s);
        const double fraction = s - static_cast<double>(n);
        const double rest = std::fabs(fraction);
        if (rest > 0.5 || (rest == 0.5 && (n & 1) != 0))
            n += fraction < 0 ? -1 : 1;
        // Below 2^50 the decimal digits of s * 10^-decimals, written with
        // `decimals` digits, are exactly the digits of the integer s: the
        // scaled-back double lies within a relative 1.5 * 2^-52 of
        // s / 10^decimals (one rounding of the product in any mode, one of the
        // constant 10^-decimals), under 0.4 of a unit of the last digit.
        WriteScaledInteger(text, decimals, n);
        return;
    }
    if (magnitude < 18446744073709551616.0) {
        const int previous = std::fegetround();
        std::fesetround(FE_TONEAREST);
        s = std::nearbyint(s);
        std::fesetround(previous);
    }
    const double r = s * kPow10Neg[decimals];
    WriteFixed(text, decimals, r);
}

double Distance2D(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double dx2 = dx * dx;
    const double dy2 = dy * dy;
    return std::sqrt(dx2 + dy2);
}

std::pair<double, double> PolarOffset(double distance, double angle) {
    return {distance * kernels::Cos(angle), distance * kernels::Sin(angle)};
}

double DaysToSeconds(double days) { return days * 86400.0; }

} // namespace satrove
