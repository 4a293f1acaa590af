/*
 * Holds a geoid grid in memory, interpolates the undulation at a point from the four nodes of its
 * cell, and tells whether a rectangle touches nodes without a value. Loading fills the bounds,
 * cell sizes and nodes, then builds a table of running counts that lets CoverageOf answer with
 * four lookups instead of a scan. Both queries pass through Contains first, which refuses every
 * position while no nodes are loaded. GeoidGridPath works apart from the class and only finds a
 * grid's file on disk.
 */
#include "geodesy/TGeoid.h"

#include "geodesy/GsfFormat.h"
#include "points/Extended.h"
#include "points/MessageTexts.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace satrove {
namespace {

constexpr std::int32_t kNoValue = GsfNoValue;
constexpr Extended kNegligibleWeight = 1e-9L;

std::string Degrees(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

// Only a dot after the last separator starts an extension, so "grids.v2/model" has none. A file
// with another extension is not read and raises no error here: the grid stays empty and Contains
// returns false.
TGeoid::TGeoid(const std::string& filePath) {
    std::string extension;
    const auto slash = filePath.find_last_of("/\\");
    const auto dot = filePath.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        extension = filePath.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == ".GSF")
        Read(filePath);
}

void TGeoid::Read(const std::string& filePath) {
    GsfGrid grid = ReadGsfGrid(filePath);
    Bmin = grid.Header.Bmin;
    Lmin = grid.Header.Lmin;
    Bmax = grid.Header.Bmax;
    Lmax = grid.Header.Lmax;
    Cols = grid.Header.Cols;
    Rows = grid.Header.Rows;
    dB = Bmax - Bmin;
    dL = Lmax - Lmin;
    // The reader rejects counts that are not positive, so neither division meets a zero.
    sB = dB / Rows;
    sL = dL / Cols;
    FData = std::move(grid.Nodes);
    BuildNoValueSums();
}

// Entry (c, r) counts the valueless nodes in columns below c and rows below r. Its first row and
// column stay 0, which spares the sums a special case at the edges. With no such node the table is
// left empty, and CoverageOf reads that as fully covered.
void TGeoid::BuildNoValueSums() {
    FNoValueNodes = static_cast<std::size_t>(std::count(FData.begin(), FData.end(), kNoValue));
    FNoValueSums.clear();
    if (FNoValueNodes == 0)
        return;
    const std::size_t cols = static_cast<std::size_t>(Cols) + 1, rows = static_cast<std::size_t>(Rows) + 1;
    const std::size_t stride = cols + 1;
    FNoValueSums.assign(stride * (rows + 1), 0);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            FNoValueSums[(c + 1) + (r + 1) * stride] =
                (FData[c + r * cols] == kNoValue ? 1u : 0u) + FNoValueSums[c + (r + 1) * stride] +
                FNoValueSums[(c + 1) + r * stride] - FNoValueSums[c + r * stride];
}

TGeoid::Coverage TGeoid::CoverageOf(double bmin, double lmin, double bmax, double lmax) const {
    // The negated comparisons also send NaN to Outside; a rectangle shrunk to a point is accepted.
    if (!Contains(bmin, lmin) || !Contains(bmax, lmax) || !(bmin <= bmax) || !(lmin <= lmax))
        return Coverage::Outside;
    if (FNoValueSums.empty())
        return Coverage::Covered;
    // Every node of every cell the rectangle touches, a little generously.
    const auto index = [](double offset, double step, int cells, bool upper) {
        // A position exactly on node 3 gives 2 as lower and 4 as upper index, so the neighbouring
        // cells count too. NoValue can therefore be reported where GetUndulation still succeeds.
        // The clamp comes before the cast because a negative double has no valid unsigned
        // conversion.
        const double position = offset / step;
        const double rounded = upper ? std::ceil(position + 1e-9) : std::floor(position - 1e-9);
        return static_cast<std::size_t>(std::clamp(rounded, 0.0, static_cast<double>(cells)));
    };
    const std::size_t c0 = index(lmin - Lmin, sL, Cols, false), c1 = index(lmax - Lmin, sL, Cols, true);
    const std::size_t r0 = index(bmin - Bmin, sB, Rows, false), r1 = index(bmax - Bmin, sB, Rows, true);
    const std::size_t stride = static_cast<std::size_t>(Cols) + 2;
    const auto sum = [&](std::size_t c, std::size_t r) { return FNoValueSums[c + r * stride]; };
    // Nodes c0 to c1 and r0 to r1 are counted inclusively, hence the + 1; the corner subtracted
    // twice is added back.
    const std::uint32_t count = sum(c1 + 1, r1 + 1) - sum(c0, r1 + 1) - sum(c1 + 1, r0) + sum(c0, r0);
    return count == 0 ? Coverage::Covered : Coverage::NoValue;
}

// The folder must end with its separator, since the parts are simply joined. If the exact path is
// no regular file, a listed file is taken when it has the same name, case included, plus four
// characters. Failing that, the path asked for is returned, so the result need not exist.
std::string GeoidGridPath(const std::string& folder, const std::string& name, const std::string& extension) {
    const std::string given = folder + name + extension;
    std::error_code ec;
    if (std::filesystem::is_regular_file(given, ec))
        return given;
    std::vector<std::string> candidates;
    ListFiles(folder + name + ".gsf", candidates, 1);
    for (const std::string& candidate : candidates)
        if (candidate.size() == name.size() + 4 && candidate.compare(0, name.size(), name) == 0)
            return folder + candidate;
    return given;
}

bool TGeoid::Contains(double b, double l) const {
    return !FData.empty() && b >= Bmin && b <= Bmax && l >= Lmin && l <= Lmax;
}

double TGeoid::GetUndulation(double b, double l) const {
    auto outside = [&](const MessageText& message) {
        return GeoidRangeError(
            b, l,
            Localized(message, {Degrees(b), Degrees(l), Degrees(Bmin), Degrees(Bmax), Degrees(Lmin), Degrees(Lmax)}));
    };
    if (!Contains(b, l))
        throw outside(msg::GeoidOutside);

    // On the northern and eastern edges the last cell is used.
    const Extended colPosition = (static_cast<Extended>(Cols) * (static_cast<Extended>(l) - Lmin)) / dL;
    const Extended rowPosition = (static_cast<Extended>(Rows) * (static_cast<Extended>(b) - Bmin)) / dB;
    const int col = std::min(static_cast<int>(colPosition), Cols - 1);
    const int row = std::min(static_cast<int>(rowPosition), Rows - 1);

    // t and u are the fractions of the cell northward and eastward from its south-west corner; on
    // the northern edge t is about 1, which puts the weight on the upper nodes.
    const double t = static_cast<double>(((static_cast<Extended>(b) - Bmin) - row * static_cast<Extended>(sB)) / sB);
    const double u = static_cast<double>(((static_cast<Extended>(l) - Lmin) - col * static_cast<Extended>(sL)) / sL);

    const std::size_t stride = static_cast<std::size_t>(Cols) + 1;
    const auto node = [&](int c, int r) {
        return FData[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * stride];
    };
    // The order is south-west, south-east, north-east, north-west, and weights must follow it.
    // With u = 0.25 and t = 0.5 the weights are 0.375, 0.125, 0.125 and 0.375.
    const std::int32_t corners[4] = {node(col, row), node(col + 1, row), node(col + 1, row + 1), node(col, row + 1)};
    const Extended tt = t;
    const Extended uu = u;
    // A node without a value has no undulation to offer: a position whose
    // interpolation would weigh it is not covered by the model. A weight
    // below a billionth of the cell is rounding noise of a position on the
    // cell's edge.
    const Extended weights[4] = {(1 - uu) * (1 - tt), uu * (1 - tt), uu * tt, (1 - uu) * tt};
    for (int k = 0; k < 4; ++k) {
        if (corners[k] == kNoValue && weights[k] > kNegligibleWeight)
            throw outside(msg::GeoidNoValue);
    }
    // A valueless corner gets here only with a negligible weight. It counts as 0 because its
    // marker, read as -214748.3648 m, would still add about 0.2 mm at a weight of 1e-9.
    const auto metres = [](std::int32_t value) {
        return value == kNoValue ? 0.0 : static_cast<double>(static_cast<Extended>(value) / 10000);
    };
    const Extended sw = metres(corners[0]);
    const Extended se = metres(corners[1]);
    const Extended ne = metres(corners[2]);
    const Extended nw = metres(corners[3]);
    const Extended n = (((1 - uu) * sw) * (1 - tt) + (se * uu) * (1 - tt)) + ((1 - uu) * nw) * tt + (ne * uu) * tt;
    return static_cast<double>(n);
}

} // namespace satrove
