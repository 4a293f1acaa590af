#include "generator/SurveyDayLoop.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "generator/ObservationSimulator.h"
#include "generator/RecordStream.h"
#include "points/Numbers.h"
#include "points/TGeoTable.h"
#include "points/TNearestPointIndex.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace satrove {
namespace {

// Day-start, day-end and breakfast jitters count in steps of 0.6 s.
constexpr double kJitterStepsPerDay = 144000.0;
constexpr double kHeightOfPointWithoutHeight = 100.0;
constexpr std::uint8_t kAnySource = 255;

double DrawJitter(TRandom& rng, std::uint32_t steps) {
    const std::uint32_t r = rng.Random(steps);
    return (static_cast<double>(r) + 1) / kJitterStepsPerDay;
}

void StartDay(SurveyState& state, const SurveySettings& settings) {
    state.Day += 1;
    // Saturday is tested first, so a skipped Saturday can still run on into Monday.
    if (!settings.WorkSaturdays && DayOfWeek(state.Day) == Saturday)
        state.Day += 1;
    if (!settings.WorkSundays && DayOfWeek(state.Day) == Sunday)
        state.Day += 1;
    state.Clock = state.Day + settings.StartHour / 24.0 + DrawJitter(*state.Rng, 4500);
    state.DayEnd = state.Day + settings.EndHour / 24.0 - DrawJitter(*state.Rng, 3500);
    state.BreakfastTime = state.Day + (settings.StartHour + settings.EndHour - 1) / 48.0 + DrawJitter(*state.Rng, 3500);
    // A day the file cannot hold (its year has two digits): nothing more is
    // written, and the run goes on only to learn its last day.
    if (!state.Records->Discarding() && !InRawDateWindow(state.Day))
        state.Records->Discard();
    if (!state.Records->Discarding())
        state.Records->Record(DayRecord(state.Day));
    ++state.Tally.WorkingDays;
    state.NewBase = true;
    state.BreakfastPending = true;
    state.NewDay = false;
    state.PointsSinceSatelliteChange = 0;
    state.PointsSincePrecisionChange = 0;
}

void Occupy(SurveyState& state, const PassFigures& pass, TGeoPointGNSS& point, const SurveySettings& settings,
            int epochCount, bool doubleMeasurement, const std::string& suffix, std::string& secondName) {
    if (!doubleMeasurement) {
        if (point.h == NoValue)
            point.h = kHeightOfPointWithoutHeight;
        WriteOccupation(state, pass, point.name, point.code, state.Clock, point.x, point.y, point.h,
                        settings.AntennaOffset, epochCount);
        return;
    }
    const PlaneOffset d = DoubleMeasurementDisplacement(*state.Rng, point);
    WriteOccupation(state, pass, point.name, point.code, state.Clock, point.x + d.x, point.y + d.y, point.h + d.h,
                    settings.AntennaOffset, epochCount);
    AddTravelTime(*state.Rng, point, point, state.Clock, state.NewBase, epochCount);
    // The second occupation carries the whole number and suffix: only the
    // copies of a second series are cut to the number's capacity.
    secondName.assign(point.name).append(suffix);
    WriteOccupation(state, pass, secondName, point.code, state.Clock, point.x - d.x, point.y - d.y, point.h - d.h,
                    settings.AntennaOffset, epochCount);
}

} // namespace

void LookAtProgress(const SurveyState& state, RunStage stage) {
    if (!state.Watch)
        return;
    RunProgress progress;
    progress.Stage = stage;
    progress.Occupied = state.Tally.OccupiedPoints;
    progress.Total = state.TotalPoints;
    progress.Day = state.Tally.WorkingDays > 0 ? state.Day : 0;
    state.Watch->Look(progress);
}

void AddTravelTime(TRandom& rng, const TGeoPointGNSS& next, const TGeoPointGNSS& from, double& clock, bool& newBase,
                   int extraSeconds) {
    const double dh = (from.h != NoValue && next.h != NoValue) ? std::fabs(from.h - next.h) : 2.0;
    const double d = Distance2D(next.x, next.y, from.x, from.y) + 2 * dh;
    const std::uint32_t newBaseThreshold = rng.Random(500);
    if (d > 2000.0 + newBaseThreshold)
        newBase = true;
    const std::uint32_t shortMoveThreshold = rng.Random(500);
    double seconds = 0;
    if (d < 700.0 + shortMoveThreshold) {
        const std::uint32_t r = rng.Random(10);
        seconds = 5.0 + extraSeconds + r + 1.5 * d;
    } else {
        const std::uint32_t r = rng.Random(30);
        seconds = 30.0 + extraSeconds + r + 0.06 * d;
    }
    clock = clock + seconds / SecondsPerDay;
}

namespace {

// Steps 1 to 6 for one point: day start, base, antenna, satellites and
// precision, the occupation; then the point becomes the last point.
void OccupyPoint(SurveyState& state, PassFigures& pass, TGeoPointGNSS& point, const SurveySettings& settings,
                 int epochCount, bool doubleMeasurement, const std::string& suffix, std::string& secondName) {
    if (state.NewDay)
        StartDay(state, settings);
    if (state.NewBase) {
        SetUpBase(state, pass, point);
        state.NewBase = false;
    }
    ChooseAntennaHeight(state, point, settings.SecondAntennaHeight);
    DrawSatellites(state, pass);
    DrawPrecision(state, pass);
    ++state.PointsSincePrecisionChange;
    ++state.PointsSinceSatelliteChange;
    Occupy(state, pass, point, settings, epochCount, doubleMeasurement, suffix, secondName);
    ++state.Tally.OccupiedPoints;

    state.LastPoint = point;
    state.LastStoredTime = state.Clock;
    if (state.Watch && state.Tally.OccupiedPoints % kPointsPerProgress == 0)
        LookAtProgress(state, RunStage::Surveying);
}

// Step 7 once the next point is known: travel, the base's reach, random
// interruptions, the breakfast break, the pause rule and the day's end.
void MoveTo(SurveyState& state, const PassFigures& pass, const TGeoPointGNSS& next, const SurveySettings& settings,
            int epochCount) {
    TRandom& rng = *state.Rng;
    AddTravelTime(rng, next, state.LastPoint, state.Clock, state.NewBase, epochCount);
    const std::uint32_t baseReach = rng.Random(500);
    if (Distance2D(next.x, next.y, pass.BaseX, pass.BaseY) > 1000.0 + baseReach)
        state.NewBase = true;
    if (rng.Random() < 0.009) {
        const std::uint32_t pause = rng.Random(110);
        state.Clock = state.Clock + (190.0 + pause) / SecondsPerDay;
        state.NewBase = true;
    }
    if (settings.BreakfastBreak && state.BreakfastPending && state.Clock > state.BreakfastTime) {
        const std::uint32_t length = rng.Random(500);
        // A very long move can already have carried the clock past the
        // break's end; the clock never runs backwards.
        state.Clock = std::max(state.Clock, state.BreakfastTime + (1500.0 + length) / SecondsPerDay);
        state.BreakfastPending = false;
        if (rng.Random() < 0.7)
            state.NewBase = true;
        state.PointsSincePrecisionChange = 0;
        state.PointsSinceSatelliteChange = 0;
    }
    if ((state.Clock - state.LastStoredTime) * SecondsPerDay > 900.0)
        state.NewBase = true;
    if (state.Clock > state.DayEnd)
        state.NewDay = true;
}

// The position to start at: the given one, or with AutoOrder the point
// nearest to LastPoint (the first point when none is found).
struct PassStart {
    int Index = 0;
    bool NearestToLastPoint = false;
};

// The table's own linear search and deletion after every point: quadratic
// in the list's length, kept as the reference the indexed pass must match.
void LinearPass(SurveyState& state, TGeoTable& list, PassStart start, const SurveySettings& settings, int epochCount,
                bool doubleMeasurement, const std::string& suffix) {
    PassFigures pass;
    std::string secondName;
    int index = start.Index;
    if (start.NearestToLastPoint && settings.AutoOrder) {
        TGeoPointGNSS nearest;
        index = list.GetPointGNSSnearestToXY(state.LastPoint.x, state.LastPoint.y, kAnySource, nearest) == NoValue
                    ? 0
                    : list.Index() - 1;
    }
    while (list.Count() > 0) {
        OccupyPoint(state, pass, list.PointList[static_cast<std::size_t>(index)], settings, epochCount,
                    doubleMeasurement, suffix, secondName);
        list.SetIndex(index + 1);
        list.Delete();
        if (list.Count() == 0)
            return;
        index = 0;
        if (settings.AutoOrder) {
            TGeoPointGNSS nearest;
            if (list.GetPointGNSSnearestToXY(state.LastPoint.x, state.LastPoint.y, kAnySource, nearest) != NoValue)
                index = list.Index() - 1;
        }
        MoveTo(state, pass, list.PointList[static_cast<std::size_t>(index)], settings, epochCount);
    }
}

// The same pass in near-linear time: occupied points are only marked, the
// nearest remaining point comes from a spatial index and the first remaining
// one from a cursor; the table is emptied once at the end.
void IndexedPass(SurveyState& state, TGeoTable& list, PassStart start, const SurveySettings& settings, int epochCount,
                 bool doubleMeasurement, const std::string& suffix) {
    std::vector<TGeoPointGNSS>& points = list.PointList;
    const std::size_t count = points.size();
    std::vector<bool> removed(count, false);
    std::optional<TNearestPointIndex> index;
    if (settings.AutoOrder)
        index.emplace(points, settings.Threads);
    std::size_t firstRemaining = 0;
    auto nextInListOrder = [&] {
        while (removed[firstRemaining])
            ++firstRemaining;
        return static_cast<int>(firstRemaining);
    };

    PassFigures pass;
    std::string secondName;
    int current = start.Index;
    double distance = 0;
    if (start.NearestToLastPoint && index) {
        current = index->Nearest(state.LastPoint.x, state.LastPoint.y, distance);
        if (current < 0)
            current = 0;
    }
    try {
        for (std::size_t left = count; left > 0;) {
            OccupyPoint(state, pass, points[static_cast<std::size_t>(current)], settings, epochCount, doubleMeasurement,
                        suffix, secondName);
            removed[static_cast<std::size_t>(current)] = true;
            if (index)
                index->Remove(current);
            if (--left == 0)
                break;
            int next = index ? index->Nearest(state.LastPoint.x, state.LastPoint.y, distance) : -1;
            if (next < 0)
                next = nextInListOrder();
            MoveTo(state, pass, points[static_cast<std::size_t>(next)], settings, epochCount);
            current = next;
        }
    } catch (...) {
        // A failed pass leaves the table as the deletions would have: the
        // points not yet occupied, in their order.
        std::size_t kept = 0;
        for (std::size_t p = 0; p < count; ++p)
            if (!removed[p])
                points[kept++] = std::move(points[p]);
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(kept), points.end());
        throw;
    }
    // As after deleting the last point, which is then the only one, at position 1.
    list.Clear();
    list.SetIndex(1);
}

void RunPass(SurveyState& state, TGeoTable& list, PassStart start, const SurveySettings& settings, int epochCount,
             bool doubleMeasurement, const std::string& suffix) {
    if (list.Count() <= 0)
        return;
    if (list.GeoTableType() != TGeoTableType::gttMemory)
        throw std::invalid_argument("SurveyPointList: the list is not an in-memory table");
    if (!start.NearestToLastPoint && (start.Index < 0 || start.Index >= list.Count()))
        throw std::out_of_range("SurveyPointList: start index " + std::to_string(start.Index) +
                                " outside the list of " + std::to_string(list.Count()) + " points");
    if (settings.LinearSearch)
        LinearPass(state, list, start, settings, epochCount, doubleMeasurement, suffix);
    else
        IndexedPass(state, list, start, settings, epochCount, doubleMeasurement, suffix);
}

} // namespace

void SurveyPointList(SurveyState& state, TGeoTable& list, int startIndex, const SurveySettings& settings,
                     int epochCount, bool doubleMeasurement, const std::string& suffix) {
    RunPass(state, list, PassStart{startIndex, false}, settings, epochCount, doubleMeasurement, suffix);
}

void SurveyPointListFromNearest(SurveyState& state, TGeoTable& list, const SurveySettings& settings, int epochCount,
                                bool doubleMeasurement, const std::string& suffix) {
    RunPass(state, list, PassStart{0, true}, settings, epochCount, doubleMeasurement, suffix);
}

} // namespace satrove
