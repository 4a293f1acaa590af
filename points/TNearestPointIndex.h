#pragma once
// The nearest remaining point of a list, found among the points around the
// asking position instead of in a scan of the whole list.
//
// The answer is exactly the one of TGeoTable::GetPointGNSSnearestToXY over
// the remaining points with any source: the same Distance2D values compared
// the same way, the lowest list position among equally near points, nothing
// at a distance of NoValue or more. Positions are 0-based positions of the
// list as it was indexed; removing a point keeps the others' positions, as
// deleting it from the table keeps their order.
//
// A grid of square cells over the points, about two points to a cell, the
// points stored cell after cell (so in an order that follows space), and
// the cells gathered in blocks of 8 x 8. Each cell and block counts the
// points still present. A search goes out from the asking position through
// the cells around it ring after ring, then block ring after block ring,
// and passes over a cell or block when its span, widened by more than
// rounding can put a point outside it, lies clearly farther than the best
// distance found: no point passed over can come out as near as the best.
// The grid spans the points' coordinates without their thousandth at either
// end; points beyond lie in the edge cells, so that a few stray points far
// away do not stretch the cells. Where the points still crowd into a few
// cells (sites far apart from one another), a 2-d tree answers instead.

#include "points/GeoPointGNSS.h"
#include "points/TNearestPointTree.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace satrove {

class TNearestPointIndex {
public:
    // Indexes the x and y of every point; later changes to the points are
    // not seen. Points with a coordinate that is not finite are left out:
    // their distance is never below NoValue, so the table's search never
    // finds them either. With `threads` above 1 a tree may be built by two
    // threads at once; it is the same either way.
    explicit TNearestPointIndex(const std::vector<TGeoPointGNSS>& points, int threads = 1);

    int Size() const { return static_cast<int>(FSlotOf.size()); }
    int Remaining() const { return FTree ? FTree->Remaining() : FRemaining; }
    // Takes the point at `position` out of later answers; removing it again
    // or a position outside the list does nothing.
    void Remove(int position);

    // The remaining point nearest to (xp, yp): its position, or -1 when no
    // remaining point lies closer than NoValue. `distance` receives its
    // Distance2D, NoValue when none is found.
    int Nearest(double xp, double yp, double& distance) const;

private:
    struct Entry {
        double X, Y;
        std::int32_t Position;
        std::int32_t Cell; // its complement once the point is removed
    };

    // Column or row of a coordinate, clamped to the grid.
    std::int32_t ColumnOf(double x) const;
    std::int32_t RowOf(double y) const;
    std::int32_t CellId(std::int32_t column, std::int32_t row) const;

    // Points cell after cell: the points of cell c are the slots
    // FCellStart[c]..FCellStart[c + 1]-1.
    std::vector<Entry> FEntries;
    std::vector<std::int32_t> FSlotOf; // by position; -1 when not indexed
    std::vector<std::uint32_t> FCellStart;
    std::vector<std::int32_t> FCellAlive;
    std::vector<std::int32_t> FBlockAlive;
    double FX0 = 0, FY0 = 0; // corner of the grid
    double FSide = 1;        // side of a cell
    double FSlack = 0;       // how far a point may lie outside its cell by rounding
    std::int32_t FBlocksX = 0, FBlocksY = 0;
    std::int32_t FRemaining = 0;
    std::optional<TNearestPointTree> FTree; // answers instead of the grid when set
};

} // namespace satrove
