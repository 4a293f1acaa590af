#pragma once
// Reading of text point files: one point per line, columns in a configured
// order. Works on Windows-1250 text; UTF-8 and UTF-16 input is converted
// first.

#include "platform/AnsiText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zbiorio {

inline constexpr double MissingValue = 1e20;

// The largest magnitudes read: a plane coordinate of any national or UTM
// system lies well within 100 000 km, a height within 100 km. A number
// beyond them, or one that is not finite, makes its line unreadable; a
// height of exactly 1e20 is the mark of a point without height.
inline constexpr double MaxPlaneCoordinate = 1e8;
inline constexpr double MaxHeight = 1e5;

struct ImportSettings {
    bool skipHeader = true;
    bool detectSeparators = true;
    std::string separator = " ";
    std::string columns = "NXYHK";
    // Threads the reading may use: 1 only the caller's, 0 threads of its own
    // besides when the machine has more than one core.
    int threads = 0;
};

struct ReadPoint {
    std::string nr;   // Windows-1250
    std::string code; // Windows-1250
    double x = MissingValue;
    double y = MissingValue;
    double h = MissingValue;
};

// A count of lines with the first Kept of their 1-based numbers.
struct LineList {
    static constexpr std::size_t Kept = 1000;
    std::int32_t count = 0;
    std::vector<std::int32_t> lines;

    void Add(std::int64_t lineNumber);
};

// What one import found besides its points.
struct ImportReport {
    LineList rejected; // lines not read as points (blank, comment and header lines excepted)
    LineList replaced; // points whose line held characters Windows-1250 lacks, written as "?"
};

// The longest line read as a point, in bytes. No point line comes near it;
// a longer line is skipped unread and reported as not read, so a file of
// any size, with or without line breaks, is read in bounded memory.
inline constexpr std::size_t MaxLineLength = 64 * 1024;

// How the bytes of a point file are to be read.
using satrove::TextEncoding;

// Reads the point file block by block, in memory bounded whatever the size
// of the file. Its encoding is told by satrove::EncodingDetector: a
// byte-order mark, UTF-16 by its zero bytes, UTF-8 when well-formed and
// plausible as Polish text, Windows-1250 otherwise. False, with nothing read, when the file cannot be
// opened; a read failure midway ends the reading, reports the line it met
// as not read and answers false as well (errno tells why in both cases).
bool ReadPointFile(const std::string& fileName, const ImportSettings& settings,
                   const std::function<void(const ReadPoint&)>& onPoint, ImportReport& report);

// A whole field as a number: optional sign, digits with one "." or ","
// as decimal separator, optional exponent.
enum class NumberField {
    NotNumber, // any other text
    Number,    // `value` holds it
    NotFinite, // written as a number (or as nan, inf, infinity) but with no finite double value
};
NumberField ParseNumber(std::string_view field, double& value);

} // namespace zbiorio
