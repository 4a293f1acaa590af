#pragma once
// One survey point, a plain record copied by value.

#include "platform/AnsiText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace satrove {

// A missing coordinate or height; also the answer of a nearest-point search
// that found nothing. Every test for it is an exact comparison.
inline constexpr double NoValue = 1e20;

// Capacities of the number and the code, in Windows-1250 characters.
inline constexpr std::size_t PointNameCapacity = 20;
inline constexpr std::size_t PointCodeCapacity = 10;

struct TGeoPointGNSS {
    std::int32_t id = 0;  // position in the list at the time it was added (1-based)
    std::string longName; // description; the import leaves it empty
    std::string name;     // point number, at most PointNameCapacity characters
    std::string code;     // point code, at most PointCodeCapacity characters
    double x = 0;         // plane X (northing), metres
    double y = 0;         // plane Y (easting), metres
    double h = 0;         // height, metres; NoValue when the point has none
    double lat = 0;       // latitude, decimal degrees
    double lon = 0;       // longitude, decimal degrees
    double eh = 0;        // ellipsoidal height, metres
    double time = 0;      // days since 30 December 1899, time of day as fraction
    std::uint8_t sourceType = 0;
    bool selected = false;
    std::string mdata; // free data
    std::string xdata; // extra free data
};

// The text as it fits a fixed-capacity Windows-1250 field: cut to `capacity`
// characters, characters outside the code page replaced by "?". UTF-8 in and out.
inline std::string FitPointText(std::string_view utf8, std::size_t capacity) {
    std::string ansi = Utf8ToAnsi(utf8);
    if (ansi.size() > capacity)
        ansi.resize(capacity);
    return AnsiToUtf8(ansi);
}

} // namespace satrove
