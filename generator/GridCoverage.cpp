#include "generator/GridCoverage.h"

#include "generator/ObservationSimulator.h"
#include "points/ExtendedKernels.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace satrove {
namespace {

// Latitude and longitude of a plane position as the occupations compute them.
void GeodeticOf(const PlaneSystem& system, double x, double y, double& b, double& l) {
    const GeodeticPosition position = system.Reverse(x, y);
    b = static_cast<double>(position.Latitude);
    l = static_cast<double>(position.Longitude);
}

// Whether the grid surely gives every point of the list what its run asks
// of it, judged from the edges of the points' bounding rectangle alone. The
// national systems are conformal projections: longitude and isometric
// latitude are harmonic functions of the plane coordinates, and latitude
// grows with isometric latitude, so over a rectangle both take their
// extremes on its edges. The edges are sampled densely; the box of latitudes
// and longitudes the samples span, widened by a margin that covers the
// bending between samples many times over and the farthest a position of
// the run may lie from its point, must then be covered by the grid: inside
// it, and away from nodes without a value (answered in constant time).
// False means only "not shown this way": each point is then checked.
bool SurelyInsideGrid(const PlaneSystem& system, const std::vector<TGeoPointGNSS>& points, const TGeoid& geoid,
                      double reach) {
    constexpr double kSampleSpacing = 25.0; // metres
    constexpr int kMaxSamplesPerEdge = 4096;
    if (points.empty() || geoid.Empty())
        return false;
    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const TGeoPointGNSS& point : points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
        x0 = std::min(x0, point.x);
        x1 = std::max(x1, point.x);
        y0 = std::min(y0, point.y);
        y1 = std::max(y1, point.y);
    }
    const double longest = std::max(x1 - x0, y1 - y0);
    const int samples =
        static_cast<int>(std::clamp(std::ceil(longest / kSampleSpacing), 1.0, 1.0 * kMaxSamplesPerEdge));
    // Checking the rectangle's edges costs four conversions per sample;
    // only worth it when the points are many more.
    if (points.size() < static_cast<std::size_t>(samples) * 16)
        return false;
    const double spacing = longest / samples;
    double bLow = std::numeric_limits<double>::infinity(), bHigh = -bLow, lLow = bLow, lHigh = -bLow;
    auto take = [&](double x, double y) {
        double b = 0, l = 0;
        GeodeticOf(system, x, y, b, l);
        bLow = std::min(bLow, b);
        bHigh = std::max(bHigh, b);
        lLow = std::min(lLow, l);
        lHigh = std::max(lHigh, l);
    };
    for (int k = 0; k <= samples; ++k) {
        const double t = static_cast<double>(k) / samples;
        const double x = k == samples ? x1 : x0 + (x1 - x0) * t;
        const double y = k == samples ? y1 : y0 + (y1 - y0) * t;
        take(x, y0);
        take(x, y1);
        take(x0, y);
        take(x1, y);
    }
    if (!std::isfinite(bLow) || !std::isfinite(bHigh) || !std::isfinite(lLow) || !std::isfinite(lHigh))
        return false;
    // A straight line in the plane bends away from a parallel or meridian by
    // about s^2 / (8 R) between samples s apart; the margin allows a metre
    // plus fifty times that, and the reach, at 2e-5 degrees per metre (more
    // than a metre of latitude or of longitude anywhere in the country).
    const double margin = (1.0 + reach + spacing * spacing / 1e6) * 2e-5;
    return geoid.CoverageOf(bLow - margin, lLow - margin, bHigh + margin, lHigh + margin) == TGeoid::Coverage::Covered;
}

} // namespace

// Every grid node a run can use: each point's own interpolation, the
// positions of a double measurement and the base positions that can be
// drawn around it (only a point with a height asks the grid at its base).
Refusal CheckGridCovers(const PlaneSystem& system, const std::vector<GridCheckList>& lists, const TGeoid& geoid,
                        const std::string& gridFileName) {
    constexpr double kMetresPerDegreeLatitude = 110000.0;  // less than anywhere on the ellipsoid
    constexpr double kMetresPerDegreeLongitude = 111000.0; // at the equator, times cos B
    Offenders offenders;
    for (const GridCheckList& list : lists) {
        if (!list.Table)
            continue;
        const auto& points = list.Table->PointList;
        const double widestReach = list.Displacement + BaseRadius + DoubleMeasurementRadius;
        if (SurelyInsideGrid(system, points, geoid, widestReach))
            continue;
        for (const TGeoPointGNSS& point : points) {
            double b = 0, l = 0;
            GeodeticOf(system, point.x, point.y, b, l);
            const double reach = list.Displacement + DoubleMeasurementRadius + (point.h != NoValue ? BaseRadius : 0.0);
            // The plane's scale differs from the ground's by far less than the 2 % added.
            const double db = reach * 1.02 / kMetresPerDegreeLatitude;
            const double cosB = kernels::Cos(std::clamp(std::abs(b) + db, 0.0, 89.0) * std::numbers::pi / 180);
            const double dl = reach * 1.02 / (kMetresPerDegreeLongitude * cosB);
            const TGeoid::Coverage coverage = geoid.CoverageOf(b - db, l - dl, b + db, l + dl);
            if (coverage == TGeoid::Coverage::Covered)
                continue;
            offenders.Add(Quoted(point.name) + " z pliku " + Quoted(list.File) + " (B " + FormatFixed(6, b) + "°, L " +
                          FormatFixed(6, l) + "°): " +
                          (coverage == TGeoid::Coverage::Outside && !geoid.Contains(b, l) ? "leży poza zasięgiem siatki"
                           : coverage == TGeoid::Coverage::Outside
                               ? "leży przy brzegu siatki; baza może wypaść poza jej zasięgiem"
                               : "leży w obszarze siatki bez wartości (N) lub przy nim"));
        }
    }
    if (offenders.Empty())
        return std::nullopt;
    return Fill(msg::GridLacksPoints,
                {Quoted(gridFileName), std::to_string(offenders.Count()), FormatFixed(6, geoid.Bmin),
                 FormatFixed(6, geoid.Bmax), FormatFixed(6, geoid.Lmin), FormatFixed(6, geoid.Lmax), offenders.List()});
}

} // namespace satrove
