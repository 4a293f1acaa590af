#include "generator/SurveyDayLoop.h"

#include "generator/DateTime.h"
#include "generator/ObservationSimulator.h"
#include "generator/RawRecords.h"
#include "platform/Random.h"
#include "points/Numbers.h"
#include "points/TGeoTable.h"

#include <algorithm>
#include <cmath>

namespace satrove {
namespace {

// Day-start, day-end and breakfast jitters count in steps of 0.6 s.
constexpr double kJitterStepsPerDay = 144000.0;
constexpr double kHeightOfPointWithoutHeight = 100.0;

double DrawJitter(std::uint32_t steps) {
    const std::uint32_t r = Random(steps);
    return (static_cast<double>(r) + 1) / kJitterStepsPerDay;
}

void StartDay(SurveyState& state, const SurveySettings& settings) {
    state.Day += 1;
    // Saturday is tested first, so a skipped Saturday can still run on into Monday.
    if (!settings.WorkSaturdays && DayOfWeek(state.Day) == Saturday)
        state.Day += 1;
    if (!settings.WorkSundays && DayOfWeek(state.Day) == Sunday)
        state.Day += 1;
    state.Clock = state.Day + settings.StartHour / 24.0 + DrawJitter(4500);
    state.DayEnd = state.Day + settings.EndHour / 24.0 - DrawJitter(3500);
    state.BreakfastTime = state.Day + (settings.StartHour + settings.EndHour - 1) / 48.0 + DrawJitter(3500);
    state.RawFile->WriteRecord(DayRecord(state.Day));
    ++state.Tally.WorkingDays;
    state.NewBase = true;
    state.BreakfastPending = true;
    state.NewDay = false;
    state.PointsSinceSatelliteChange = 0;
    state.PointsSincePrecisionChange = 0;
}

void Occupy(SurveyState& state, const PassFigures& pass, TGeoPointGNSS& point, const TGeoid& geoid,
            const SurveySettings& settings, int epochCount, bool doubleMeasurement, const std::string& suffix) {
    if (!doubleMeasurement) {
        if (point.h == NoValue)
            point.h = kHeightOfPointWithoutHeight;
        WriteOccupation(state, pass, point.name, point.code, state.Clock, point.x, point.y, point.h,
                        settings.AntennaOffset, epochCount, geoid);
        return;
    }
    const PlaneOffset d = DoubleMeasurementDisplacement(point);
    WriteOccupation(state, pass, point.name, point.code, state.Clock, point.x + d.x, point.y + d.y, point.h + d.h,
                    settings.AntennaOffset, epochCount, geoid);
    AddTravelTime(point, point, state.Clock, state.NewBase, epochCount);
    // The second occupation carries the whole number and suffix: only the
    // copies of a second series are cut to the number's capacity.
    WriteOccupation(state, pass, point.name + suffix, point.code, state.Clock, point.x - d.x, point.y - d.y,
                    point.h - d.h, settings.AntennaOffset, epochCount, geoid);
}

} // namespace

void AddTravelTime(const TGeoPointGNSS& next, const TGeoPointGNSS& from, double& clock, bool& newBase,
                   int extraSeconds) {
    const double dh = (from.h != NoValue && next.h != NoValue) ? std::fabs(from.h - next.h) : 2.0;
    const double d = Distance2D(next.x, next.y, from.x, from.y) + 2 * dh;
    const std::uint32_t newBaseThreshold = Random(500);
    if (d > 2000.0 + newBaseThreshold)
        newBase = true;
    const std::uint32_t shortMoveThreshold = Random(500);
    double seconds = 0;
    if (d < 700.0 + shortMoveThreshold) {
        const std::uint32_t r = Random(10);
        seconds = 5.0 + extraSeconds + r + 1.5 * d;
    } else {
        const std::uint32_t r = Random(30);
        seconds = 30.0 + extraSeconds + r + 0.06 * d;
    }
    clock = clock + seconds / SecondsPerDay;
}

void SurveyPointList(SurveyState& state, TGeoTable& list, int startIndex, const TGeoid& geoid,
                     const SurveySettings& settings, int epochCount, bool doubleMeasurement,
                     const std::string& suffix) {
    PassFigures pass;
    int index = startIndex;
    while (list.Count() > 0) {
        TGeoPointGNSS& point = list.PointList[static_cast<std::size_t>(index)];

        if (state.NewDay)
            StartDay(state, settings);
        if (state.NewBase) {
            SetUpBase(state, pass, point, geoid);
            state.NewBase = false;
        }
        ChooseAntennaHeight(state, point, settings.SecondAntennaHeight);
        DrawSatellites(state, pass);
        DrawPrecision(state, pass);
        ++state.PointsSincePrecisionChange;
        ++state.PointsSinceSatelliteChange;
        Occupy(state, pass, point, geoid, settings, epochCount, doubleMeasurement, suffix);
        ++state.Tally.OccupiedPoints;

        state.LastPoint = point;
        state.LastStoredTime = state.Clock;
        list.SetIndex(index + 1);
        list.Delete();
        if (list.Count() == 0)
            return;

        if (settings.AutoOrder) {
            TGeoPointGNSS nearest;
            list.GetPointGNSSnearestToXY(state.LastPoint.x, state.LastPoint.y, 255, nearest);
            index = list.Index() - 1;
        } else {
            index = 0;
        }
        const TGeoPointGNSS& next = list.PointList[static_cast<std::size_t>(index)];
        AddTravelTime(next, state.LastPoint, state.Clock, state.NewBase, epochCount);
        const std::uint32_t baseReach = Random(500);
        if (Distance2D(next.x, next.y, pass.BaseX, pass.BaseY) > 1000.0 + baseReach)
            state.NewBase = true;
        if (Random() < 0.009) {
            const std::uint32_t pause = Random(110);
            state.Clock = state.Clock + (190.0 + pause) / SecondsPerDay;
            state.NewBase = true;
        }
        if (settings.BreakfastBreak && state.BreakfastPending && state.Clock > state.BreakfastTime) {
            const std::uint32_t length = Random(500);
            // A very long move can already have carried the clock past the
            // break's end; the clock never runs backwards.
            state.Clock = std::max(state.Clock, state.BreakfastTime + (1500.0 + length) / SecondsPerDay);
            state.BreakfastPending = false;
            if (Random() < 0.7)
                state.NewBase = true;
            state.PointsSincePrecisionChange = 0;
            state.PointsSinceSatelliteChange = 0;
        }
        if ((state.Clock - state.LastStoredTime) * SecondsPerDay > 900.0)
            state.NewBase = true;
        if (state.Clock > state.DayEnd)
            state.NewDay = true;
    }
}

} // namespace satrove
