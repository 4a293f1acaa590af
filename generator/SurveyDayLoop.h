#pragma once
// The simulated field work over one list of points: working days, weekends,
// the breakfast break, travel between points, interruptions and new bases.

#include "generator/SurveyState.h"
#include "points/GeoPointGNSS.h"

#include <string>

namespace satrove {

class TGeoTable;

// The settings of the day loop that are the same for every pass of a run.
struct SurveySettings {
    double AntennaOffset = 0;
    bool WorkSaturdays = false;
    bool WorkSundays = false;
    int StartHour = 8;
    int EndHour = 16;
    double SecondAntennaHeight = 0;
    bool AutoOrder = true;
    bool BreakfastBreak = true;
    // Finds each next point with the table's linear search and deletes every
    // occupied point at once: the same file in quadratic time, kept as the
    // reference the indexed search is checked and measured against.
    bool LinearSearch = false;
    // Threads the run uses (at least 1); above 1 the index of the
    // nearest-point order is built by two at once.
    int Threads = 1;
};

// The passes draw from state.Rng.
//
// Occupies every point of `list` (a memory table holding at least one point),
// starting with the point at the 0-based `startIndex`, removing each point
// once it is occupied. Writes the day, base, antenna and occupation records.
// On return the list is empty, LastPoint and LastStoredTime describe the last
// point occupied and Clock equals LastStoredTime. Each next point costs
// logarithmic time in the list's length (see SurveySettings::LinearSearch).
// A start index outside the list throws std::out_of_range. When a record
// cannot be written the error passes on and the list keeps the points not
// yet occupied, in their order.
void SurveyPointList(SurveyState& state, TGeoTable& list, int startIndex, const SurveySettings& settings,
                     int epochCount, bool doubleMeasurement, const std::string& suffix);

// The same pass starting with the point nearest to LastPoint when AutoOrder
// is on (the earlier point on a tie), otherwise with the first point.
void SurveyPointListFromNearest(SurveyState& state, TGeoTable& list, const SurveySettings& settings, int epochCount,
                                bool doubleMeasurement, const std::string& suffix);

// Advances `clock` by the time to get from `from` to `next` plus
// `extraSeconds`, and raises `newBase` (never clears it) after a long move.
// Draws: the new-base threshold Random(500), the short-move threshold
// Random(500), then Random(10) or Random(30).
void AddTravelTime(TRandom& rng, const TGeoPointGNSS& next, const TGeoPointGNSS& from, double& clock, bool& newBase,
                   int extraSeconds);

} // namespace satrove
