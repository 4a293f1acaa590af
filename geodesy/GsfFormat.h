#pragma once
// The ".gsf" geoid grid, read and written: a text file of lines ending in
// CR LF (LF alone is read too), in ASCII.
//
//   lines 1-4   Bmin, Lmin, Bmax, Lmax: the southern, western, northern and
//               eastern edges in decimal degrees (a point as separator)
//   lines 5-6   the number of cells west to east (columns) and south to
//               north (rows), each positive
//   then        (columns + 1) * (rows + 1) node lines, the southern row
//               first and each row west to east: the undulation in metres
//               ("31.4156"), or "N" for a node without a value
//
// Blank lines may follow the last node. A header line may carry text after
// its number and a blank. The reader keeps a node in whole tenths of a
// millimetre, the fourth decimal of the metres; the writer writes four.

#include "platform/WholeFile.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace satrove {

struct GsfHeader {
    double Bmin = 0;
    double Lmin = 0;
    double Bmax = 0;
    double Lmax = 0;
    int Cols = 0; // cells, one less than the nodes of a row
    int Rows = 0;
};

// A node without a value ("N"), among the nodes in tenths of a millimetre.
inline constexpr std::int32_t GsfNoValue = std::numeric_limits<std::int32_t>::min();
// Node values in metres lie below this in magnitude: they fit a 32-bit
// count of tenths of a millimetre.
inline constexpr double GsfLargestValue = 214748.0;

struct GsfGrid {
    GsfHeader Header;
    // (Cols + 1) * (Rows + 1) values in tenths of a millimetre (GsfNoValue
    // for "N"), the southern row first.
    std::vector<std::int32_t> Nodes;
};

// Reads a whole grid line by line: the memory taken is that of the nodes.
// A file that cannot be read or is malformed throws IoError naming the file
// and the line (Polish texts).
GsfGrid ReadGsfGrid(const std::string& path);

// Degrees as the file holds them: nine decimals at most, trailing zeros
// dropped, never "-0"; nothing for a value that is not finite or takes more
// than 16 characters.
std::optional<std::string> GsfDegreesText(double degrees);
// A node value with four decimals, never "-0.0000"; nothing for a value
// not below GsfLargestValue in magnitude.
std::optional<std::string> GsfNodeText(double metres);

// A number the writer was given that the file cannot hold (see
// GsfDegreesText and GsfNodeText). Callers check their numbers before, so
// this is a fault of the program.
class GsfValueError : public std::logic_error {
public:
    enum class Kind { Degrees, Node };
    GsfValueError(Kind kind, double value);
    Kind ValueKind() const { return FKind; }
    double Value() const { return FValue; }

private:
    Kind FKind;
    double FValue;
};

// A grid written as a whole file: the lines go to a temporary file beside
// the target, which replaces the target only at Commit(); through a
// symbolic link, the file it names. Failures of the file throw IoError.
class TGsfWriter {
public:
    explicit TGsfWriter(const std::string& path);
    TGsfWriter(const TGsfWriter&) = delete;
    TGsfWriter& operator=(const TGsfWriter&) = delete;

    // The six header lines; then the nodes, as many as the header says.
    void Header(const GsfHeader& header);
    void Node(double metres);
    void NoValueNode();
    // Writes out what is buffered and puts the whole file at the target.
    void Commit();

private:
    void Line(const std::string& text);
    void Flush();

    TWholeFile FFile;
    std::string FBuffer;
};

} // namespace satrove
