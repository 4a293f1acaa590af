#pragma once
// The numbers of a point line: how a field reads as a number, and the
// bounds of the coordinates and heights read.

#include <string_view>

namespace zbiorio {

// The largest magnitudes read: a plane coordinate of any national or UTM
// system lies well within 100 000 km, a height within 100 km. A number
// beyond them, or one that is not finite, makes its line unreadable; a
// height of exactly 1e20 (MissingValue) is the mark of a point without height.
inline constexpr double MaxPlaneCoordinate = 1e8;
inline constexpr double MaxHeight = 1e5;

// A whole field as a number: optional sign, digits with one "." or ","
// as decimal separator, optional exponent.
enum class NumberField {
    NotNumber, // any other text
    Number,    // `value` holds it
    NotFinite, // written as a number (or as nan, inf, infinity) but with no finite double value
};
NumberField ParseNumber(std::string_view field, double& value);

// A coordinate or height field: a finite number within `bound` (a height
// of exactly MissingValue also, meaning none). A number beyond the bound
// answers NotFinite, and `value` is then left as it was.
NumberField ParseBounded(std::string_view field, double bound, double& value);

} // namespace zbiorio
