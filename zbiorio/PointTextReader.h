#pragma once
// Reading of text point files: one point per line, columns in a configured
// order. Works on Windows-1250 text; UTF-8 input is converted first.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zbiorio {

inline constexpr double MissingValue = 1e20;

struct ImportSettings {
    bool skipHeader = true;
    bool detectSeparators = true;
    std::string separator = " ";
    std::string columns = "NXYHK";
};

struct ReadPoint {
    std::string nr;   // Windows-1250
    std::string code; // Windows-1250
    double x = MissingValue;
    double y = MissingValue;
    double h = MissingValue;
};

struct RejectedLines {
    static constexpr std::size_t Kept = 1000;
    std::int32_t count = 0;
    std::vector<std::int32_t> lines; // the first Kept line numbers, 1-based
};

// The longest line read as a point, in bytes. No point line comes near it;
// a longer line is skipped unread and reported as not read, so a file of
// any size, with or without line breaks, is read in bounded memory.
inline constexpr std::size_t MaxLineLength = 64 * 1024;

// File bytes as Windows-1250: a UTF-8 byte-order mark, or well-formed UTF-8
// holding non-ASCII characters, means UTF-8 and is converted.
std::string ToWindows1250(std::string_view bytes);

// Reads every line of the Windows-1250 text, calling `onPoint` per point in
// order and collecting the lines that are not points.
void ReadPointText(std::string_view text, const ImportSettings &settings,
                   const std::function<void(const ReadPoint &)> &onPoint, RejectedLines &rejected);

// Reads the point file as ReadPointText reads the file's bytes converted by
// ToWindows1250, but block by block: memory stays bounded whatever the size
// of the file. False, with nothing read, when the file cannot be opened; a
// read failure midway ends the reading and reports the line it met as not
// read.
bool ReadPointFile(const std::string &fileName, const ImportSettings &settings,
                   const std::function<void(const ReadPoint &)> &onPoint, RejectedLines &rejected);

// A whole field as a number: optional sign, digits with one "." or ","
// as decimal separator, optional exponent. False for anything else.
bool ParseNumber(std::string_view field, double &value);

} // namespace zbiorio
