#pragma once
// What the reading of a point file works with: its settings, the point of
// a line and the lists of lines it reports.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zbiorio {

inline constexpr double MissingValue = 1e20;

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

    friend bool operator==(const ReadPoint&, const ReadPoint&) = default;
};

// A count of lines with the first Kept of their 1-based numbers.
struct LineList {
    static constexpr std::size_t Kept = 1000;
    std::int32_t count = 0;
    std::vector<std::int32_t> lines;

    void Add(std::int64_t lineNumber);
    // Adds the lines of `from`, numbered on from the line after `before`.
    void AddShifted(const LineList& from, std::int64_t before);

    friend bool operator==(const LineList&, const LineList&) = default;
};

// What the reading of lines found besides their points.
struct ImportReport {
    LineList rejected; // lines not read as points (blank, comment and header lines excepted)
    LineList replaced; // points whose line held characters Windows-1250 lacks, written as "?"
};

// The longest line read as a point, in bytes. No point line comes near it;
// a longer line is skipped unread and reported as not read, so a file of
// any size, with or without line breaks, is read in bounded memory.
inline constexpr std::size_t MaxLineLength = 64 * 1024;

} // namespace zbiorio
