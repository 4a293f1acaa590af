/*
 * Derives a grid column's visible title, alignment and cell text from the characters that open its
 * title cell. Each lookup goes through TitleFormatChar, so nothing is cached and a changed title
 * takes effect on the next call. DisplayCellText picks a branch by the first character: numeric
 * cells are parsed and formatted again, the rest pass through unchanged.
 */
#include "appcore/GridCellFormat.h"

#include "platform/AnsiText.h"
#include "points/Numbers.h"

#include <charconv>
#include <cmath>

namespace satrove {

namespace {

constexpr std::size_t FormatCharacters = 5;

bool IsDecimalKind(char kind) {
    switch (kind) {
    case 'X':
    case 'Y':
    case 'Z':
    case 'x':
    case 'y':
    case 'z':
    case 'f':
        return true;
    default:
        return false;
    }
}

// The value as a grid of doubles shows it: 15 significant digits at most.
double RoundToSignificant15(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Precision 14 after the leading digit makes 15 digits, so 0.12499999999999999 comes back as
    // 0.125. The longest result is 22 characters, so the buffer cannot overflow.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}

std::string Scientific15(double value) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    return std::string(buffer, written.ptr);
}

std::string WithSeparator(std::string text, std::string_view decimalSeparator) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

} // namespace

char TitleFormatChar(std::string_view titleCell, int position) {
    if (position < 1 || Utf8Length(titleCell) < static_cast<std::size_t>(position))
        return 0;
    // Positions count characters, not bytes: after a two-byte first letter, position 2 starts at
    // byte 2.
    const std::size_t start = Utf8Left(titleCell, static_cast<std::size_t>(position - 1)).size();
    const unsigned char c = static_cast<unsigned char>(titleCell[start]);
    // Format characters are plain ASCII letters and digits; anything else is "no format".
    return c < 0x80 ? static_cast<char>(c) : '\x7f';
}

std::string TitleText(std::string_view titleCell) {
    const std::size_t prefix = Utf8Left(titleCell, FormatCharacters).size();
    return std::string(titleCell.substr(prefix));
}

GridCellAlign TitleAlignment(std::string_view titleCell) {
    switch (TitleFormatChar(titleCell, 5)) {
    // 0 means the title has fewer than five characters; a non-ASCII fifth one arrives as 0x7F and
    // aligns right.
    case 0:
    case 'l':
        return GridCellAlign::Left;
    case 'c':
        return GridCellAlign::Center;
    default:
        return GridCellAlign::Right;
    }
}

std::string DisplayCellText(std::string_view titleCell, std::string_view cell, std::string_view decimalSeparator) {
    if (cell.empty())
        return {};
    const char kind = TitleFormatChar(titleCell, 1);
    if (IsDecimalKind(kind)) {
        const char digit = TitleFormatChar(titleCell, 2);
        const int decimals = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        const double value = StrToFloatAny(cell);
        // From 1e15 on the integer part needs 16 digits, more than the 15 kept, so 1e15 shows as
        // 1.00000000000000e+15 with the column's separator.
        if (!std::isfinite(value) || std::fabs(value) >= 1e15)
            return WithSeparator(Scientific15(value), decimalSeparator);
        return WithSeparator(FormatFixed(decimals, RoundToSignificant15(value)), decimalSeparator);
    }
    if (kind == 'i') {
        const double value = StrToFloatAny(cell);
        // Only infinities and NaN take this path, and their text holds no decimal point to
        // replace.
        if (!std::isfinite(value))
            return Scientific15(value);
        return FormatFixed(0, value);
    }
    return std::string(cell);
}

} // namespace satrove
