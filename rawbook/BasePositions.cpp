#include "rawbook/BasePositions.h"

#include "points/ExtendedKernels.h"
#include "rawbook/RawBook.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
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
        const double w = std::sqrt(1.0 - kE2 * kernels::Sin(phi) * kernels::Sin(phi));
        NorthPerDegree = kA * (1.0 - kE2) / (w * w * w) * std::numbers::pi / 180.0;
        EastPerDegree = kA / w * kernels::Cos(phi) * std::numbers::pi / 180.0;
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

// The usable occupations of a range in cells of latitude and longitude, to
// find the nearest ones to many bases without looking at every occupation
// for each (a book with a base of its own for every occupation, all on one
// day, would take a time growing with the square of its size). Answers the
// same occupations as Nearest, in the same order.
class NearestIndex {
public:
    NearestIndex(const TRawBook& book, int first, int end) : FBook(book) {
        std::vector<int> usable;
        for (int i = first; i < end; ++i)
            if (Usable(book.Occupations[static_cast<std::size_t>(i)]))
                usable.push_back(i);
        if (usable.empty())
            return;
        FLat0 = FLat1 = Lat(usable.front());
        FLon0 = FLon1 = Lon(usable.front());
        for (int i : usable) {
            FLat0 = std::min(FLat0, Lat(i));
            FLat1 = std::max(FLat1, Lat(i));
            FLon0 = std::min(FLon0, Lon(i));
            FLon1 = std::max(FLon1, Lon(i));
        }
        // About two occupations a cell.
        FSide = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(usable.size()) / 2.0)));
        FCellLat = std::max((FLat1 - FLat0) / FSide, 1e-12);
        FCellLon = std::max((FLon1 - FLon0) / FSide, 1e-12);
        FStart.assign(static_cast<std::size_t>(FSide) * static_cast<std::size_t>(FSide) + 1, 0);
        for (int i : usable)
            ++FStart[Cell(Row(Lat(i)), Column(Lon(i))) + 1];
        for (std::size_t c = 1; c < FStart.size(); ++c)
            FStart[c] += FStart[c - 1];
        FItems.resize(usable.size());
        std::vector<int> fill(FStart.begin(), FStart.end() - 1);
        for (int i : usable)
            FItems[static_cast<std::size_t>(fill[Cell(Row(Lat(i)), Column(Lon(i)))]++)] = i;
    }

    std::vector<int> Nearest(const LocalFrame& frame, std::size_t count) const {
        std::vector<std::pair<double, int>> found;
        std::vector<int> indices;
        if (FItems.empty() || count == 0)
            return indices;
        const int row = Row(frame.Lat0), column = Column(frame.Lon0);
        for (int r = 0;; ++r) {
            const int r0 = row - r, r1 = row + r, c0 = column - r, c1 = column + r;
            for (int i = std::max(r0, 0); i <= std::min(r1, FSide - 1); ++i)
                for (int j = std::max(c0, 0); j <= std::min(c1, FSide - 1); ++j) {
                    if (i != r0 && i != r1 && j != c0 && j != c1)
                        continue; // an inner cell, seen in an earlier ring
                    const std::size_t cell = Cell(i, j);
                    for (int k = FStart[cell]; k < FStart[cell + 1]; ++k) {
                        const RawOccupation& o = FBook.Occupations[static_cast<std::size_t>(FItems[k])];
                        found.emplace_back(frame.U(o) * frame.U(o) + frame.V(o) * frame.V(o), FItems[k]);
                    }
                }
            const bool all = r0 <= 0 && c0 <= 0 && r1 >= FSide - 1 && c1 >= FSide - 1;
            if (all)
                break;
            if (found.size() >= count) {
                // Any occupation not seen lies beyond one of the sides of the
                // block of cells seen (taken one cell in, for the rounding of
                // the cells): no nearer than the nearest such side.
                double bound = std::numeric_limits<double>::infinity();
                if (r0 > 0)
                    bound = std::min(bound,
                                     std::max(0.0, frame.Lat0 - (FLat0 + (r0 + 1) * FCellLat)) * frame.NorthPerDegree);
                if (r1 < FSide - 1)
                    bound = std::min(bound, std::max(0.0, FLat0 + r1 * FCellLat - frame.Lat0) * frame.NorthPerDegree);
                if (c0 > 0)
                    bound = std::min(bound,
                                     std::max(0.0, frame.Lon0 - (FLon0 + (c0 + 1) * FCellLon)) * frame.EastPerDegree);
                if (c1 < FSide - 1)
                    bound = std::min(bound, std::max(0.0, FLon0 + c1 * FCellLon - frame.Lon0) * frame.EastPerDegree);
                const auto kth = found.begin() + static_cast<std::ptrdiff_t>(count - 1);
                std::nth_element(found.begin(), kth, found.end());
                if (kth->first < bound * bound)
                    break;
            }
        }
        const std::size_t keep = std::min(count, found.size());
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end());
        for (std::size_t i = 0; i < keep; ++i)
            indices.push_back(found[i].second);
        return indices;
    }

private:
    double Lat(int i) const { return FBook.Occupations[static_cast<std::size_t>(i)].Latitude; }
    double Lon(int i) const { return FBook.Occupations[static_cast<std::size_t>(i)].Longitude; }
    // The cell of a coordinate, the nearest one for a coordinate outside.
    int Slot(double value, double origin, double cell) const {
        return static_cast<int>(std::clamp(std::floor((value - origin) / cell), 0.0, FSide - 1.0));
    }
    int Row(double lat) const { return Slot(lat, FLat0, FCellLat); }
    int Column(double lon) const { return Slot(lon, FLon0, FCellLon); }
    std::size_t Cell(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(FSide) + static_cast<std::size_t>(column);
    }

    const TRawBook& FBook;
    double FLat0 = 0, FLat1 = 0, FLon0 = 0, FLon1 = 0, FCellLat = 1, FCellLon = 1;
    int FSide = 0;
    std::vector<int> FStart; // the items of cell c: FItems[FStart[c]..FStart[c + 1])
    std::vector<int> FItems;
};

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

// Days with more occupations than this are searched through a NearestIndex.
constexpr int kIndexedDay = 256;

} // namespace

void EstimateBasePositions(TRawBook& book) {
    std::vector<std::unique_ptr<NearestIndex>> dayIndex(book.Days.size());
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
            std::vector<int> nearest;
            if (day.EndOccupation - day.FirstOccupation > kIndexedDay) {
                auto& index = dayIndex[static_cast<std::size_t>(base.Day)];
                if (!index)
                    index = std::make_unique<NearestIndex>(book, day.FirstOccupation, day.EndOccupation);
                nearest = index->Nearest(frame, kNearest);
            } else {
                nearest = Nearest(book, frame, day.FirstOccupation, day.EndOccupation, kNearest);
            }
            fit = FitOver(book, frame, nearest, true);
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
