#pragma once
// Whether the geoid grid gives a height for every position a run can ask it
// for: each point's own, the positions of a double measurement and the base
// positions drawn around it. Checked before the output is opened, so a
// grid that does not cover the points refuses the run instead of stopping
// it halfway.

#include "generator/RunChecks.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/TGeoid.h"
#include "points/TGeoTable.h"

#include <string>
#include <vector>

namespace satrove {

// One list of points (null: not given), the file it came from, and how far
// from each point its run may use the grid beyond the base station's reach:
// the displacement of control points and benchmarks before they are
// occupied.
struct GridCheckList {
    const TGeoTable* Table;
    std::string File;
    double Displacement;
};

// The refusal naming the first points the grid `gridFileName` gives no
// height for, or nothing when it covers every list.
Refusal CheckGridCovers(const PlaneSystem& system, const std::vector<GridCheckList>& lists, const TGeoid& geoid,
                        const std::string& gridFileName);

} // namespace satrove
