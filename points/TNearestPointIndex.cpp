#include "points/TNearestPointIndex.h"

#include "platform/Memory.h"
#include "points/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace satrove {
namespace {

// Cells along a block's side.
constexpr std::int32_t kBlock = 8;
constexpr std::int32_t kBlockCells = kBlock * kBlock;

// Points in one cell from which a tree answers instead of the grid.
constexpr std::int32_t kCrowdedCell = 48;

// Rings of cells searched around the asking position before whole blocks.
constexpr std::int32_t kNearRings = 2;

// A bound this much above the best distance belongs only to points whose
// Distance2D comes out above the best, however each was rounded.
constexpr double kClearlyFarther = 1 + 1e-9;

// No cell is smaller than this.
constexpr double kLeastSide = 1e-6;

// Bounds are compared with no less than this, where a product of tiny
// differences could lose its relative precision.
constexpr double kLeastReach = 1e-100;

// The value of rank k among `values` (which it reorders).
double Ranked(std::vector<double>& values, std::size_t k) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

} // namespace

TNearestPointIndex::TNearestPointIndex(const std::vector<TGeoPointGNSS>& points, int threads) {
    FSlotOf.reserve(points.size());
    PrepareForWriting(FSlotOf.data(), FSlotOf.capacity() * sizeof(std::int32_t));
    FSlotOf.assign(points.size(), -1);

    // The span without the thousandth of the points at either end, from one
    // list of coordinates used for both axes in turn.
    std::vector<double> values;
    values.reserve(points.size());
    for (const TGeoPointGNSS& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            values.push_back(p.x);
    const std::size_t n = values.size();
    FRemaining = static_cast<std::int32_t>(n);
    if (n == 0)
        return;
    const std::size_t low = n / 1000, high = n - 1 - n / 1000;
    FX0 = Ranked(values, low);
    const double x1 = Ranked(values, high);
    values.clear();
    for (const TGeoPointGNSS& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            values.push_back(p.y);
    FY0 = Ranked(values, low);
    const double y1 = Ranked(values, high);
    values = {};
    // A span beyond the largest double is taken as the largest double.
    constexpr double kLargest = std::numeric_limits<double>::max();
    const double width = std::min(x1 - FX0, kLargest), height = std::min(y1 - FY0, kLargest);
    // About two points to a cell.
    const double cells = std::max(1.0, static_cast<double>(n) / 2);
    double side = std::sqrt(width * height / cells);
    if (!(side > 0) || !std::isfinite(side))
        side = std::max(width, height) / cells;
    if (!(side > 0) || !std::isfinite(side))
        side = 1;
    side = std::max(side, kLeastSide);
    // No more than about four times the cells of the points, whatever the shape.
    const double mostBlocks = 4 * cells / kBlockCells + 4;
    for (;;) {
        const double blocksX = std::floor(width / side / kBlock) + 1;
        const double blocksY = std::floor(height / side / kBlock) + 1;
        if (blocksX * blocksY <= mostBlocks) {
            FBlocksX = static_cast<std::int32_t>(blocksX);
            FBlocksY = static_cast<std::int32_t>(blocksY);
            break;
        }
        side *= 1.5;
    }
    FSide = side;
    // A column computed for a coordinate is the exact one or next to it,
    // off its edge by at most 2^-52 of the cells between it and the corner
    // (a five-millionth of a cell for a billion cells); a cell's edge
    // computed from the corner is within a few units of the last place of
    // the coordinates. The slack covers both with room to spare.
    FSlack = 1e-6 * side + 1e-12 * (std::fabs(FX0) + std::fabs(FY0) + (FBlocksX + FBlocksY) * kBlock * side);

    const std::size_t cellCount = static_cast<std::size_t>(FBlocksX) * static_cast<std::size_t>(FBlocksY) * kBlockCells;
    FCellStart.assign(cellCount + 1, 0);
    FCellAlive.assign(cellCount, 0);
    FBlockAlive.assign(static_cast<std::size_t>(FBlocksX) * static_cast<std::size_t>(FBlocksY), 0);
    for (const TGeoPointGNSS& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            const std::int32_t cell = CellId(ColumnOf(p.x), RowOf(p.y));
            ++FCellAlive[static_cast<std::size_t>(cell)];
            ++FBlockAlive[static_cast<std::size_t>(cell / kBlockCells)];
        }
    // Points crowding into a few cells would be compared one by one: a tree
    // answers for them instead.
    if (*std::max_element(FCellAlive.begin(), FCellAlive.end()) > kCrowdedCell) {
        FCellStart = {};
        FCellAlive = {};
        FBlockAlive = {};
        FTree.emplace(points, threads);
        return;
    }
    for (std::size_t c = 0; c < cellCount; ++c)
        FCellStart[c + 1] = FCellStart[c] + static_cast<std::uint32_t>(FCellAlive[c]);

    FEntries.reserve(n);
    const TLargeBlock entries(FEntries.data(), FEntries.capacity() * sizeof(Entry), false);
    FEntries.resize(n);
    std::vector<std::uint32_t> next(FCellStart.begin(), FCellStart.end() - 1);
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (!std::isfinite(points[p].x) || !std::isfinite(points[p].y))
            continue;
        const std::int32_t cell = CellId(ColumnOf(points[p].x), RowOf(points[p].y));
        const std::uint32_t slot = next[static_cast<std::size_t>(cell)]++;
        FEntries[slot] = {points[p].x, points[p].y, static_cast<std::int32_t>(p), cell};
        FSlotOf[p] = static_cast<std::int32_t>(slot);
    }
}

std::int32_t TNearestPointIndex::ColumnOf(double x) const {
    const double column = std::floor((x - FX0) / FSide);
    return static_cast<std::int32_t>(std::clamp(column, 0.0, static_cast<double>(FBlocksX * kBlock - 1)));
}

std::int32_t TNearestPointIndex::RowOf(double y) const {
    const double row = std::floor((y - FY0) / FSide);
    return static_cast<std::int32_t>(std::clamp(row, 0.0, static_cast<double>(FBlocksY * kBlock - 1)));
}

// Cells are numbered block after block, each block's cells row after row.
std::int32_t TNearestPointIndex::CellId(std::int32_t column, std::int32_t row) const {
    const std::int32_t block = (row / kBlock) * FBlocksX + column / kBlock;
    return block * kBlockCells + (row % kBlock) * kBlock + column % kBlock;
}

void TNearestPointIndex::Remove(int position) {
    if (FTree) {
        FTree->Remove(position);
        return;
    }
    if (position < 0 || position >= Size())
        return;
    const std::int32_t slot = FSlotOf[static_cast<std::size_t>(position)];
    if (slot < 0)
        return;
    Entry& entry = FEntries[static_cast<std::size_t>(slot)];
    if (entry.Cell < 0)
        return;
    --FCellAlive[static_cast<std::size_t>(entry.Cell)];
    --FBlockAlive[static_cast<std::size_t>(entry.Cell / kBlockCells)];
    entry.Cell = ~entry.Cell;
    --FRemaining;
}

int TNearestPointIndex::Nearest(double xp, double yp, double& distance) const {
    if (FTree)
        return FTree->Nearest(xp, yp, distance);
    distance = NoValue;
    // From a position not finite every Distance2D is infinite or undefined.
    if (FRemaining == 0 || !std::isfinite(xp) || !std::isfinite(yp))
        return -1;

    const std::int32_t columns = FBlocksX * kBlock, rows = FBlocksY * kBlock;
    const std::int32_t column = ColumnOf(xp), row = RowOf(yp);
    double best = NoValue;
    std::int32_t bestPosition = -1;
    // Bounds above this cannot hold a point as near as the best.
    double reach = NoValue * kClearlyFarther;

    // The least distance any point of the cells [c0, c1] x [r0, r1] can
    // have: to their span widened by the slack; the edge cells reach out
    // without end, as they hold the points beyond.
    constexpr double kEndless = std::numeric_limits<double>::infinity();
    auto bound = [&](std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1) {
        const double left = c0 == 0 ? -kEndless : FX0 + c0 * FSide - FSlack;
        const double right = c1 == columns - 1 ? kEndless : FX0 + (c1 + 1) * FSide + FSlack;
        const double bottom = r0 == 0 ? -kEndless : FY0 + r0 * FSide - FSlack;
        const double top = r1 == rows - 1 ? kEndless : FY0 + (r1 + 1) * FSide + FSlack;
        const double dx = std::max({0.0, left - xp, xp - right});
        const double dy = std::max({0.0, bottom - yp, yp - top});
        return std::sqrt(dx * dx + dy * dy);
    };
    auto searchCell = [&](std::int32_t c, std::int32_t r) {
        const std::int32_t cell = CellId(c, r);
        if (FCellAlive[static_cast<std::size_t>(cell)] == 0 || bound(c, c, r, r) > reach)
            return;
        const auto end = FEntries.begin() + FCellStart[static_cast<std::size_t>(cell) + 1];
        for (auto e = FEntries.begin() + FCellStart[static_cast<std::size_t>(cell)]; e != end; ++e) {
            if (e->Cell < 0)
                continue;
            const double d = Distance2D(xp, yp, e->X, e->Y);
            if (d < best || (bestPosition >= 0 && d == best && e->Position < bestPosition)) {
                best = d;
                bestPosition = e->Position;
                reach = std::max(best * kClearlyFarther, kLeastReach);
            }
        }
    };
    // A cell `ring` cells away along either axis lies at least this far.
    auto ringBound = [&](std::int32_t ring) { return (ring - 1) * FSide - 2 * FSlack; };

    // The cells around the position, ring after ring.
    std::int32_t ring = 0;
    for (; ring <= kNearRings; ++ring) {
        if (ring > 1 && ringBound(ring) > reach)
            break;
        for (std::int32_t r = std::max(0, row - ring); r <= std::min(rows - 1, row + ring); ++r) {
            if (std::abs(r - row) == ring) {
                for (std::int32_t c = std::max(0, column - ring); c <= std::min(columns - 1, column + ring); ++c)
                    searchCell(c, r);
            } else {
                if (column - ring >= 0)
                    searchCell(column - ring, r);
                if (column + ring < columns)
                    searchCell(column + ring, r);
            }
        }
    }
    if (ring > kNearRings && ringBound(ring) <= reach) {
        // Farther out, block ring after block ring, passing over the cells
        // already searched.
        auto searchBlock = [&](std::int32_t bx, std::int32_t by) {
            const std::int32_t block = by * FBlocksX + bx;
            const std::int32_t c0 = bx * kBlock, r0 = by * kBlock;
            if (FBlockAlive[static_cast<std::size_t>(block)] == 0 ||
                bound(c0, c0 + kBlock - 1, r0, r0 + kBlock - 1) > reach)
                return;
            for (std::int32_t r = r0; r < r0 + kBlock; ++r)
                for (std::int32_t c = c0; c < c0 + kBlock; ++c)
                    if (std::max(std::abs(c - column), std::abs(r - row)) > kNearRings)
                        searchCell(c, r);
        };
        const std::int32_t blockColumn = column / kBlock, blockRow = row / kBlock;
        const std::int32_t widest =
            std::max({blockColumn, FBlocksX - 1 - blockColumn, blockRow, FBlocksY - 1 - blockRow});
        for (std::int32_t blockRing = 0; blockRing <= widest; ++blockRing) {
            // The nearest cell of a block this many blocks away is this many
            // cells away.
            if (blockRing > 1 && ringBound((blockRing - 1) * kBlock + 1) > reach)
                break;
            for (std::int32_t by = std::max(0, blockRow - blockRing);
                 by <= std::min(FBlocksY - 1, blockRow + blockRing); ++by) {
                if (std::abs(by - blockRow) == blockRing) {
                    for (std::int32_t bx = std::max(0, blockColumn - blockRing);
                         bx <= std::min(FBlocksX - 1, blockColumn + blockRing); ++bx)
                        searchBlock(bx, by);
                } else {
                    if (blockColumn - blockRing >= 0)
                        searchBlock(blockColumn - blockRing, by);
                    if (blockColumn + blockRing < FBlocksX)
                        searchBlock(blockColumn + blockRing, by);
                }
            }
        }
    }
    if (bestPosition >= 0)
        distance = best;
    return bestPosition;
}

} // namespace satrove
