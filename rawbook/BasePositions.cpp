#include "rawbook/BasePositions.h"

#include "rawbook/RawBook.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace satrove {
namespace {

// GRS 80 (the ellipsoid of every national system in the catalogue).
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669438002290;

bool Usable(const RawOccupation& o) {
    return std::isfinite(o.X) && std::isfinite(o.Y) && std::isfinite(o.Latitude) && std::isfinite(o.Longitude);
}

struct Fit {
    bool Found = false;
    double X = 0;
    double Y = 0;
};

// Local north and east metres at the base (GRS 80 radii of curvature).
struct LocalFrame {
    double Lat0, Lon0, NorthPerDegree, EastPerDegree;
    LocalFrame(double lat0, double lon0) : Lat0(lat0), Lon0(lon0) {
        const double phi = lat0 * std::numbers::pi / 180.0;
        const double w = std::sqrt(1.0 - kE2 * std::sin(phi) * std::sin(phi));
        NorthPerDegree = kA * (1.0 - kE2) / (w * w * w) * std::numbers::pi / 180.0;
        EastPerDegree = kA / w * std::cos(phi) * std::numbers::pi / 180.0;
    }
    double U(const RawOccupation& o) const { return (o.Latitude - Lat0) * NorthPerDegree; }
    double V(const RawOccupation& o) const { return (o.Longitude - Lon0) * EastPerDegree; }
};

// The occupations of [first, end) nearest to the base: the similarity is
// exact at first order only, so the nearer the positions, the better it
// holds at the base (an error of about d * d / R over a distance d).
std::vector<int> Nearest(const TRawBook& book, const LocalFrame& frame, int first, int end, std::size_t count) {
    std::vector<std::pair<double, int>> found;
    for (int i = first; i < end; ++i) {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
        if (Usable(o))
            found.emplace_back(frame.U(o) * frame.U(o) + frame.V(o) * frame.V(o), i);
    }
    const std::size_t keep = std::min(count, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end());
    std::vector<int> indices;
    for (std::size_t i = 0; i < keep; ++i)
        indices.push_back(found[i].second);
    return indices;
}

// Fits the similarity over the given occupations and answers the plane
// position of the base (the origin of the frame).
Fit FitOver(const TRawBook& book, const LocalFrame& frame, const std::vector<int>& indices, bool needSpread) {
    if (indices.empty())
        return {};
    double su = 0, sv = 0, sx = 0, sy = 0;
    for (int i : indices) {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
        su += frame.U(o);
        sv += frame.V(o);
        sx += o.X;
        sy += o.Y;
    }
    const double n = static_cast<double>(indices.size());
    const double mu = su / n, mv = sv / n, mx = sx / n, my = sy / n;
    double suu = 0, sa = 0, sb = 0;
    for (int i : indices) {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
        const double u = frame.U(o) - mu, v = frame.V(o) - mv;
        const double x = o.X - mx, y = o.Y - my;
        suu += u * u + v * v;
        sa += u * x + v * y;
        sb += u * y - v * x;
    }
    // Positions spread over less than a metre cannot tell a rotation.
    double a = 1, b = 0;
    if (suu >= 1.0) {
        a = sa / suu;
        b = sb / suu;
    } else if (needSpread) {
        return {};
    }
    return {true, mx - a * mu + b * mv, my - b * mu - a * mv};
}

constexpr std::size_t kNearest = 6;

} // namespace

void EstimateBasePositions(TRawBook& book) {
    for (RawBase& base : book.Bases) {
        if (!std::isfinite(base.Latitude) || !std::isfinite(base.Longitude) || std::fabs(base.Latitude) > 89.0)
            continue;
        const LocalFrame frame(base.Latitude, base.Longitude);
        const std::vector<int> own = Nearest(book, frame, base.FirstOccupation, base.EndOccupation, kNearest);
        Fit fit = FitOver(book, frame, own, true);
        if (!fit.Found)
            fit =
                FitOver(book, frame,
                        Nearest(book, frame, base.FirstOccupation, base.EndOccupation, book.Occupations.size()), true);
        if (!fit.Found && base.Day >= 0) {
            const RawDay& day = book.Days[static_cast<std::size_t>(base.Day)];
            fit = FitOver(book, frame, Nearest(book, frame, day.FirstOccupation, day.EndOccupation, kNearest), true);
        }
        if (!fit.Found)
            fit = FitOver(book, frame, own, false);
        if (fit.Found && std::isfinite(fit.X) && std::isfinite(fit.Y)) {
            base.X = fit.X;
            base.Y = fit.Y;
        }
    }
}

} // namespace satrove
