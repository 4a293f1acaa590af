#pragma once
// A geoid model as a regular latitude/longitude grid of undulations, read
// from a ".gsf" text file and interpolated bilinearly.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace satrove {

// A position outside the grid: the model says nothing there, and nothing is
// made up. The text names the position and the grid's extent.
class GeoidRangeError : public std::runtime_error {
public:
    GeoidRangeError(double b, double l, const std::string& text) : std::runtime_error(text), FB(b), FL(l) {}
    double B() const { return FB; }
    double L() const { return FL; }

private:
    double FB;
    double FL;
};

// The path of the grid `name` in `folder` (which ends with a separator or is
// empty): the file with the extension as given when it exists, else the one
// whose extension is ".gsf" in any case, else the path as given.
std::string GeoidGridPath(const std::string& folder, const std::string& name, const std::string& extension = ".gsf");

class TGeoid {
public:
    TGeoid() = default;
    // Reads the grid when the extension is ".gsf" (any case); any other
    // extension leaves the object empty. A file that cannot be read or is
    // malformed throws IoError naming the file and the line.
    explicit TGeoid(const std::string& filePath);

    // Undulation in metres at latitude b and longitude l (decimal degrees).
    // The northern and eastern edges belong to the grid; a position outside
    // it (or any position of an empty object) throws GeoidRangeError.
    double GetUndulation(double b, double l) const;

    // True when the grid holds nodes and covers the position (edges included).
    bool Contains(double b, double l) const;

    bool Empty() const { return FData.empty(); }

    // What the grid offers every position of a rectangle of latitudes and
    // longitudes (decimal degrees, edges included): Covered when each has
    // an undulation, Outside when part of the rectangle lies beyond the
    // grid, NoValue when the interpolation of some position inside may weigh
    // a node without a value ("N"). Constant time whatever the rectangle.
    enum class Coverage { Covered, Outside, NoValue };
    Coverage CoverageOf(double bmin, double lmin, double bmax, double lmax) const;
    // Nodes without a value.
    std::size_t NoValueNodes() const { return FNoValueNodes; }

    double Bmin = 0;
    double Bmax = 0;
    double Lmin = 0;
    double Lmax = 0;
    int Rows = 0;
    int Cols = 0;

private:
    void Read(const std::string& filePath);
    void BuildNoValueSums();

    std::vector<std::int32_t> FData; // node values in units of 0.1 mm, southern row first
    // Count of no-value nodes in the nodes (0..c-1, 0..r-1) at index
    // c + r * (Cols + 2); empty when every node has a value.
    std::vector<std::uint32_t> FNoValueSums;
    std::size_t FNoValueNodes = 0;
    double dB = 0;
    double dL = 0;
    double sB = 0;
    double sL = 0;
};

} // namespace satrove
