/*
 * Turns survey points into the random figures and the records of simulated occupations, drawing
 * from the run's generator and handing records to state.Records. DrawSatellites has to run before
 * DrawPrecision, which reads the satellite count, and ChooseAntennaHeight and both of these before
 * WriteOccupation, which copies the figures as they stand. The counters of points since a change
 * are reset here but not advanced.
 */
#include "generator/ObservationSimulator.h"

#include "fieldbook/RawRecords.h"
#include "generator/RecordStream.h"
#include "points/ExtendedKernels.h"
#include "points/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace satrove {
namespace {

constexpr double kHeightOfPointWithoutHeight = 100.0;
constexpr double kAntennaHeightOfPointWithoutHeight = 99.0;

// Random(n) as a signed value, so that "Random(n) - 1" can go below zero.
int RandomInt(TRandom& rng, int n) { return static_cast<int>(rng.Random(static_cast<std::uint32_t>(n))); }

double DrawPdop(TRandom& rng, int satellites) {
    struct Row {
        double p1, first, p2, second, base;
        std::uint32_t steps;
    };
    static constexpr Row kRows[] = {
        {0.7, 2.8, 0.8, 2.2, 2.1, 4}, // 8 satellites
        {0.7, 2.4, 0.7, 2.1, 1.9, 4}, // 9
        {0.7, 1.8, 0.8, 1.7, 1.8, 4}, // 10
        {0.7, 1.7, 0.7, 1.6, 1.7, 3}, // 11
        {0.9, 1.6, 0.8, 1.5, 1.6, 3}, // 12
    };
    const Row& row = kRows[std::clamp(satellites, 8, 12) - 8];
    const double u1 = rng.Random();
    if (u1 < row.p1)
        return row.first;
    const double u2 = rng.Random();
    if (u2 < row.p2)
        return row.second;
    const double step = rng.Random(row.steps);
    return row.base + 0.1 * step;
}

} // namespace

PlaneOffset RandomOffset(TRandom& rng, double x, double y, double h, double radius) {
    // Each draw has a statement of its own because C++ leaves the order of evaluation within one
    // expression open.
    const double r = radius * rng.Random();
    const double az = 2 * std::numbers::pi * rng.Random();
    PlaneOffset result;
    result.x = x + r * kernels::Cos(az);
    result.y = y + r * kernels::Sin(az);
    const double u = rng.Random();
    // At r = 40 m the height moves by up to 0.25 m, at r near 0 still by up to 0.05 m. NoValue is
    // shifted like a number, so callers test the point's own height first.
    result.h = h + (u - 0.5) * (r / 100 + 0.1);
    return result;
}

void SetUpBase(SurveyState& state, PassFigures& pass, const TGeoPointGNSS& point) {
    TRandom& rng = *state.Rng;
    const PlaneOffset base = RandomOffset(rng, point.x, point.y, point.h, BaseRadius);
    pass.BaseX = base.x;
    pass.BaseY = base.y;
    BaseSetUp setUp;
    setUp.X = base.x;
    setUp.Y = base.y;
    setUp.H = base.h;
    // Without a point height, base.h is only a shifted NoValue; this flag says so.
    setUp.PointHasHeight = point.h != NoValue;
    setUp.Name = 900 + RandomInt(rng, 500);
    state.Records->Base(setUp, point.name);
    ++state.Tally.Bases;
}

void ChooseAntennaHeight(SurveyState& state, const TGeoPointGNSS& point, double secondAntennaHeight) {
    if (point.h == NoValue)
        state.CurrentAntennaHeight = kAntennaHeightOfPointWithoutHeight;
    else if (secondAntennaHeight > 0 && state.Rng->Random() < 0.02)
        state.CurrentAntennaHeight = secondAntennaHeight;
    else
        state.CurrentAntennaHeight = state.AntennaHeight;
    // An exact comparison is enough, since the written height is a plain copy of an earlier
    // current one.
    if (state.CurrentAntennaHeight != state.WrittenAntennaHeight)
        state.Records->Record(AntennaRecord(state.CurrentAntennaHeight));
    state.WrittenAntennaHeight = state.CurrentAntennaHeight;
}

void DrawSatellites(SurveyState& state, PassFigures& pass) {
    TRandom& rng = *state.Rng;
    // The tests stop at the first that fails, so the later draws are made
    // only when the earlier tests held.
    if (pass.Satellites != 0 && state.PointsSinceSatelliteChange != 0 && state.PointsSincePrecisionChange != 0 &&
        RandomInt(rng, 4) + 1 >= state.PointsSinceSatelliteChange && rng.Random() >= 0.2)
        return;
    // A new pass starts with 12 satellites in 84 % of cases: 80 % directly and a fifth of the
    // other 20 %.
    if (pass.Satellites == 0) {
        if (rng.Random() < 0.8)
            pass.Satellites = 12;
        else
            pass.Satellites = 8 + RandomInt(rng, 5);
    } else {
        // Moves the count by -2 to +2; from 12 the clamp turns three of the five shifts into 12
        // again.
        pass.Satellites = std::clamp(pass.Satellites + RandomInt(rng, 5) - 2, 8, 12);
    }
    pass.Pdop = DrawPdop(rng, pass.Satellites);
    state.PointsSinceSatelliteChange = 0;
}

void DrawPrecision(SurveyState& state, PassFigures& pass) {
    TRandom& rng = *state.Rng;
    // With the counter at 3 the figures are kept in 4/6 x 0.85, about 57 % of cases; from 7 on
    // they are always redrawn. The test of A stands last, so a new pass can use up two draws
    // before it; moving it forward would shift every later draw.
    if (state.PointsSincePrecisionChange != 0 && RandomInt(rng, 6) + 1 >= state.PointsSincePrecisionChange &&
        rng.Random() >= 0.15 && pass.A != 0)
        return;
    const double u = rng.Random();
    if (pass.Satellites >= 11) {
        if (u < 0.85) {
            pass.A = 0.01;
            pass.B = 0.01;
            pass.V = 0.02;
        } else {
            // A is 0.01 or 0.02 and B the same or 0.01 less, so B can come down to 0.
            pass.A = 0.01 + 0.01 * RandomInt(rng, 2);
            pass.B = pass.A + 0.01 * (RandomInt(rng, 2) - 1);
            pass.V = 0.03 + 0.01 * RandomInt(rng, 2);
        }
    } else if (pass.Satellites >= 9 && u < 0.85) {
        pass.A = 0.02;
        pass.B = pass.A + 0.01 * (RandomInt(rng, 3) - 1);
        pass.V = 0.03;
    } else {
        // Reached with fewer than 9 satellites, or with 9 or 10 when u is 0.85 or more.
        pass.A = 0.02 + 0.01 * RandomInt(rng, 2);
        pass.B = pass.A + 0.01 * (RandomInt(rng, 2) - 1);
        pass.V = 0.04 + 0.01 * RandomInt(rng, 3);
    }
    state.PointsSincePrecisionChange = 0;
}

// Changes the caller's point as well: its height is no longer NoValue afterwards, which is what
// SetUpBase and ChooseAntennaHeight test for. The three draws are made with or without a height.
PlaneOffset DoubleMeasurementDisplacement(TRandom& rng, TGeoPointGNSS& point) {
    PlaneOffset d = RandomOffset(rng, 0, 0, 0, DoubleMeasurementRadius);
    if (point.h == NoValue) {
        d.h = 0;
        point.h = kHeightOfPointWithoutHeight;
    }
    return d;
}

void WriteOccupation(SurveyState& state, const PassFigures& pass, std::string_view name, std::string_view code,
                     double time, double x, double y, double h, double antennaOffset, int epochCount) {
    OccupationFix fix;
    fix.Time = time;
    fix.X = x;
    fix.Y = y;
    fix.H = h;
    fix.AntennaHeight = state.CurrentAntennaHeight;
    fix.AntennaOffset = antennaOffset;
    fix.HorizontalPrecision = std::sqrt(pass.A * pass.A + pass.B * pass.B);
    fix.VerticalPrecision = pass.V;
    fix.Satellites = pass.Satellites;
    fix.Pdop = pass.Pdop;
    fix.Epochs = epochCount;
    state.Records->Occupation(fix, name, code);
    // Relies on the count being raised last: it is 0 only during the first occupation.
    if (state.Tally.Occupations == 0)
        state.Tally.FirstTime = time;
    state.Tally.LastTime = time;
    ++state.Tally.Occupations;
}

} // namespace satrove
