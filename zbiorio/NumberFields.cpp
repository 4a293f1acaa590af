#include "zbiorio/NumberFields.h"

#include "zbiorio/Fields.h"
#include "zbiorio/ReaderTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace zbiorio {
namespace {

bool IsWord(std::string_view text, std::string_view lowerWord) {
    return text.size() == lowerWord.size() &&
           std::equal(text.begin(), text.end(), lowerWord.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

} // namespace

NumberField ParseNumber(std::string_view field, double& value) {
    // A field of nothing but digits, points and minus signs, the usual
    // one, is read as it lies; any other is cleaned up first.
    const auto plainChar = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    std::string text;
    std::string_view number = field;
    if (field.empty() || !std::all_of(field.begin(), field.end(), plainChar)) {
        text = Unquote(field);
        std::string_view unsigned_ = text;
        if (!unsigned_.empty() && (unsigned_.front() == '+' || unsigned_.front() == '-'))
            unsigned_.remove_prefix(1);
        if (IsWord(unsigned_, "nan") || IsWord(unsigned_, "inf") || IsWord(unsigned_, "infinity"))
            return NumberField::NotFinite;
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        const auto numberChar = [](char c) {
            return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'e' || c == 'E';
        };
        if (text.empty() || !std::all_of(text.begin(), text.end(), numberChar))
            return NumberField::NotNumber;
        std::replace(text.begin(), text.end(), ',', '.');
        number = text;
    }
    if (std::count(number.begin(), number.end(), '.') > 1)
        return NumberField::NotNumber;
    double parsed = 0;
    const char* const end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, parsed, std::chars_format::general);
    if (result.ptr != end)
        return NumberField::NotNumber;
    // Well-formed but beyond a double (1e400), or too small to be told from
    // zero (1e-400): not a value anyone measured.
    if (result.ec == std::errc::result_out_of_range)
        return NumberField::NotFinite;
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return NumberField::NotFinite;
    value = parsed;
    return NumberField::Number;
}

NumberField ParseBounded(std::string_view field, double bound, double& value) {
    double parsed = 0;
    const NumberField kind = ParseNumber(field, parsed);
    if (kind != NumberField::Number)
        return kind;
    if (std::fabs(parsed) > bound && !(bound == MaxHeight && parsed == MissingValue))
        return NumberField::NotFinite;
    value = parsed;
    return kind;
}

} // namespace zbiorio
