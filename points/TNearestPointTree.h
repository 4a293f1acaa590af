#pragma once
// The nearest remaining point of a list through a 2-d tree: the index's
// search where the points crowd into a few cells of an even grid (sites far
// apart from one another).
//
// The answer is exactly the one of TGeoTable::GetPointGNSSnearestToXY over
// the remaining points with any source: the same Distance2D values compared
// the same way, the lowest list position among equally near points, nothing
// at a distance of NoValue or more. Positions are 0-based positions of the
// list as it was indexed; removing a point keeps the others' positions, as
// deleting it from the table keeps their order.
//
// A 2-d tree over the indexed coordinates, each node holding the box of its
// points and the number still present. A box is passed over only when the
// Distance2D to its nearest corner or edge, computed from the box's own
// coordinates, already exceeds the best distance found: rounding is
// monotonic, so no point inside can come out closer than that bound.

#include "points/GeoPointGNSS.h"

#include <cstdint>
#include <vector>

namespace satrove {

class TNearestPointTree {
public:
    // Indexes the x and y of every point; later changes to the points are
    // not seen. Points with a coordinate that is not finite are left out:
    // their distance is never below NoValue, so the table's search never
    // finds them either.
    // With `threads` above 1 the index may be built by two threads at once;
    // it is the same either way.
    explicit TNearestPointTree(const std::vector<TGeoPointGNSS>& points, int threads = 1);

    int Size() const { return static_cast<int>(FSlotOf.size()); }
    int Remaining() const { return FRemaining; }
    // Takes the point at `position` out of later answers; removing it again
    // or a position outside the list does nothing.
    void Remove(int position);

    // The remaining point nearest to (xp, yp): its position, or -1 when no
    // remaining point lies closer than NoValue. `distance` receives its
    // Distance2D, NoValue when none is found.
    int Nearest(double xp, double yp, double& distance) const;

private:
    struct Node {
        double X0, X1, Y0, Y1;    // box of the node's points
        std::int32_t Begin, End;  // slots of the node's points
        std::int32_t Left, Right; // children, -1 for a leaf
        std::int32_t Parent;
        std::int32_t Alive;         // points of the node not yet removed
        std::int32_t FirstPosition; // lowest position among the node's points
    };

    std::int32_t Build(std::int32_t begin, std::int32_t end, std::int32_t parent, std::int32_t id, int threadsLeft);
    double Bound(const Node& node, double xp, double yp) const;

    struct Entry {
        double X, Y;
        std::int32_t Position;
        bool Alive;
    };

    // Points in tree order: a node's points are the slots Begin..End-1.
    std::vector<Entry> FEntries;
    std::vector<std::int32_t> FLeafOf; // by slot
    std::vector<std::int32_t> FSlotOf; // by position; -1 when not indexed
    std::vector<Node> FNodes;
    std::int32_t FRemaining = 0;
    std::int32_t FLastRemoved = -1; // slot of the point removed last
};

} // namespace satrove
