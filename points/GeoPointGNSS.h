#pragma once
// One survey point, a plain record copied by value.

#include "platform/AnsiText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace satrove {

// A missing coordinate or height; also the answer of a nearest-point search
// that found nothing. Every test for it is an exact comparison.
inline constexpr double NoValue = 1e20;

// Capacities of the number and the code, in Windows-1250 characters.
inline constexpr std::size_t PointNameCapacity = 20;
inline constexpr std::size_t PointCodeCapacity = 10;

// A text most points leave empty, which costs 8 bytes until it is set: a
// table of a million points keeps three of them in 24 MB instead of 96 MB.
// Reads as a std::string; an empty text assigned frees it again.
class TSparseText {
public:
    TSparseText() = default;
    TSparseText(const TSparseText& other) { *this = other; }
    TSparseText(TSparseText&&) noexcept = default;
    TSparseText& operator=(const TSparseText& other) {
        if (this != &other)
            FText = other.FText ? std::make_unique<std::string>(*other.FText) : nullptr;
        return *this;
    }
    TSparseText& operator=(TSparseText&&) noexcept = default;
    TSparseText& operator=(std::string text) {
        FText = text.empty() ? nullptr : std::make_unique<std::string>(std::move(text));
        return *this;
    }

    const std::string& Text() const {
        static const std::string empty;
        return FText ? *FText : empty;
    }
    operator const std::string&() const { return Text(); }
    bool empty() const { return !FText; }

private:
    std::unique_ptr<std::string> FText;
};

// The small fields sit together after id, so that the record has no padding.
struct TGeoPointGNSS {
    std::int32_t id = 0; // position in the list at the time it was added (1-based)
    std::uint8_t sourceType = 0;
    bool selected = false;
    TSparseText longName; // description; the import leaves it empty
    std::string name;     // point number, at most PointNameCapacity characters
    std::string code;     // point code, at most PointCodeCapacity characters
    double x = 0;         // plane X (northing), metres
    double y = 0;         // plane Y (easting), metres
    double h = 0;         // height, metres; NoValue when the point has none
    double lat = 0;       // latitude, decimal degrees
    double lon = 0;       // longitude, decimal degrees
    double eh = 0;        // ellipsoidal height, metres
    double time = 0;      // days since 30 December 1899, time of day as fraction
    TSparseText mdata;    // free data
    TSparseText xdata;    // extra free data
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
