/*
 * Parses a text table into reference points, one per data line, for tests to loop over. The reader
 * splits the file into lines and fields, and passes the numeric fields to the strict helpers in
 * detail. These get the line number along with the text, so that a failure can name its line. The
 * first bad field throws and ends the whole read, so a caller gets either the full list or none.
 */
#pragma once
// The reference points of the plane-to-geodetic conversion, read from the
// text table tests/data/geodesy/reference-points.txt (its head describes the
// columns). Shared by the unit and the accuracy tests.

#include "points/TextFiles.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace satrove::test {

struct GeodesyReferencePoint {
    std::string System;
    double X = 0; // northing, metres
    double Y = 0; // easting, metres
    double B = 0; // latitude, degrees
    double L = 0; // longitude, degrees
    double ToleranceB = 0;
    double ToleranceL = 0;
    std::string Source;
    int Line = 0; // in the table, for messages
    // GoogleTest finds this by argument-dependent lookup and prints the point in this form instead
    // of as raw bytes.
    friend void PrintTo(const GeodesyReferencePoint& p, std::ostream* os) {
        *os << "line " << p.Line << ": " << p.System << ' ' << p.X << ' ' << p.Y;
    }
};

namespace detail {

// from_chars ignores the locale and skips no leading blanks. It also stops quietly at the first
// character it can't use, so the end pointer is compared as well: "12.5x" is refused rather than
// read as 12.5.
inline double StrictNumber(const std::string& text, int line) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw std::runtime_error("reference points, line " + std::to_string(line) + ": \"" + text +
                                 "\" is not a number");
    return value;
}

// Decimal degrees, or degrees:minutes:seconds.
inline double Angle(const std::string& text, int line) {
    const auto first = text.find(':');
    if (first == std::string::npos)
        return StrictNumber(text, line);
    const auto second = text.find(':', first + 1);
    if (second == std::string::npos)
        throw std::runtime_error("reference points, line " + std::to_string(line) + ": \"" + text +
                                 "\" is neither degrees nor degrees:minutes:seconds");
    const double degrees = StrictNumber(text.substr(0, first), line);
    const double minutes = StrictNumber(text.substr(first + 1, second - first - 1), line);
    // Takes all the remaining text, so a third colon ends up here and is refused as a number.
    const double seconds = StrictNumber(text.substr(second + 1), line);
    // The parts are summed without the sign, which is put back afterwards: "-10:30:00" gives 10 +
    // 0.5, then -10.5; adding to -10 directly would give -9.5.
    const double magnitude = std::abs(degrees) + minutes / 60 + seconds / 3600;
    // The sign is read from the text because the degrees can't show it for "-0:30:00": -0.0 is not
    // less than zero, yet the result must be -0.5.
    return text[0] == '-' ? -magnitude : magnitude;
}

} // namespace detail

inline std::string GeodesyReferencePointsPath() {
    return std::string(SATROVE_TEST_DATA_DIR) + "/geodesy/reference-points.txt";
}

// Every point of the table; a malformed line throws std::runtime_error
// naming it, so that a mistyped case fails instead of vanishing.
inline std::vector<GeodesyReferencePoint>
ReadGeodesyReferencePoints(const std::string& path = GeodesyReferencePointsPath()) {
    std::vector<GeodesyReferencePoint> points;
    int lineNumber = 0;
    for (const std::string& line : SplitLines(ReadFileBytes(path))) {
        // Counted before the skips, so comments and blank lines are included and the number
        // matches the one in an editor.
        ++lineNumber;
        const std::vector<std::string> fields = SplitFields(line);
        if (fields.empty() || fields[0].empty() || fields[0][0] == '#')
            continue;
        if (fields.size() < 7)
            throw std::runtime_error("reference points, line " + std::to_string(lineNumber) +
                                     ": system, X, Y, B, L, tolerance and source are needed");
        GeodesyReferencePoint p;
        p.Line = lineNumber;
        p.System = fields[0];
        p.X = detail::StrictNumber(fields[1], lineNumber);
        p.Y = detail::StrictNumber(fields[2], lineNumber);
        p.B = detail::Angle(fields[3], lineNumber);
        p.L = detail::Angle(fields[4], lineNumber);
        // "0.2/0.3" sets separate tolerances for B and L. With no slash, substr up to npos takes
        // the whole field, and L reuses the value of B.
        const auto slash = fields[5].find('/');
        p.ToleranceB = detail::StrictNumber(fields[5].substr(0, slash), lineNumber);
        p.ToleranceL =
            slash == std::string::npos ? p.ToleranceB : detail::StrictNumber(fields[5].substr(slash + 1), lineNumber);
        // The source may hold several words; they are joined again with single spaces.
        for (std::size_t i = 6; i < fields.size(); ++i)
            p.Source += (i > 6 ? " " : "") + fields[i];
        points.push_back(p);
    }
    return points;
}

} // namespace satrove::test
