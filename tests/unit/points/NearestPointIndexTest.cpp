// The nearest-point index against the table's linear search: on every kind
// of point set, after every removal, the same point at the same distance.

#include "points/TGeoTable.h"
#include "points/TNearestPointIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace satrove {
namespace {

using Points = std::vector<TGeoPointGNSS>;

TGeoPointGNSS At(double x, double y) {
    TGeoPointGNSS p;
    p.x = x;
    p.y = y;
    return p;
}

// The table holding the remaining points in list order; each point's id is
// its position in the indexed list.
class Reference {
public:
    explicit Reference(const Points& points) {
        FTable.SetGeoTableType(TGeoTableType::gttMemory);
        FTable.SetActive(true);
        for (std::size_t i = 0; i < points.size(); ++i) {
            TGeoPointGNSS p = points[i];
            p.name = "p" + std::to_string(i);
            p.id = static_cast<std::int32_t>(i);
            FTable.AddPointGNSS(p);
        }
    }
    // Position of the nearest remaining point, -1 when none is found.
    int Nearest(double x, double y, double& distance) {
        TGeoPointGNSS found;
        distance = FTable.GetPointGNSSnearestToXY(x, y, 255, found);
        return distance == NoValue ? -1 : found.id;
    }
    void Remove(int position) {
        for (int p = 1; p <= FTable.Count(); ++p)
            if (FTable.PointList[static_cast<std::size_t>(p - 1)].id == position) {
                FTable.SetIndex(p);
                FTable.Delete();
                return;
            }
    }
    int Count() const { return FTable.Count(); }

private:
    TGeoTable FTable;
};

struct PointSet {
    const char* Name;
    std::function<Points(std::mt19937_64&)> Make;
    friend void PrintTo(const PointSet& set, std::ostream* os) { *os << set.Name; }
};

Points Uniform(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> x(5770000, 5771000), y(7500000, 7501000);
    Points points;
    for (int i = 0; i < 600; ++i)
        points.push_back(At(x(rng), y(rng)));
    return points;
}

// Tight clusters far apart, the way a crew measures a few sites.
Points Clustered(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> centre(0, 5000);
    std::normal_distribution<double> spread(0, 3);
    Points points;
    for (int c = 0; c < 8; ++c) {
        const double cx = 5770000 + centre(rng), cy = 7500000 + centre(rng);
        for (int i = 0; i < 70; ++i)
            points.push_back(At(cx + spread(rng), cy + spread(rng)));
    }
    return points;
}

// Few distinct positions, each many times: every answer is a tie.
Points Duplicates(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> pick(0, 11);
    Points points;
    for (int i = 0; i < 500; ++i) {
        const int k = pick(rng);
        points.push_back(At(5770000.125 + (k % 4) * 7.5, 7500000.25 + (k / 4) * 7.5));
    }
    return points;
}

// Points on one slanted line, at equal steps and then shuffled in the list.
Points Collinear(std::mt19937_64& rng) {
    Points points;
    for (int i = 0; i < 400; ++i)
        points.push_back(At(5770000 + i * 3.0, 7500000 + i * 4.0));
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

// A regular lattice: four neighbours at exactly the same distance.
Points Lattice(std::mt19937_64&) {
    Points points;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c)
            points.push_back(At(5770000.0 + r * 10.0, 7500000.0 + c * 10.0));
    return points;
}

// A lattice listed in a random order, with every point twice.
Points ShuffledDoubledLattice(std::mt19937_64& rng) {
    Points points = Lattice(rng);
    const Points again = points;
    points.insert(points.end(), again.begin(), again.end());
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

Points SinglePoint(std::mt19937_64&) { return {At(5770000.5, 7500000.5)}; }

// Points the linear search can never find, among ordinary ones.
Points WithUnreachable(std::mt19937_64& rng) {
    Points points = Uniform(rng);
    points.resize(100);
    points.insert(points.begin() + 10, At(NoValue, 7500000));
    points.insert(points.begin() + 20, At(std::nan(""), 7500000));
    points.insert(points.begin() + 30, At(INFINITY, -INFINITY));
    points.insert(points.begin() + 40, At(-1e300, 1e300));
    return points;
}

// Millimetre spacings beside kilometres and points a thousand kilometres and
// far beyond away, in one list.
Points HugeSpread(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> small(0, 0.05), large(0, 4000);
    Points points;
    for (int i = 0; i < 300; ++i)
        points.push_back(At(5770000 + small(rng), 7500000 + small(rng)));
    for (int i = 0; i < 200; ++i)
        points.push_back(At(5770000 + large(rng), 7500000 - large(rng)));
    points.push_back(At(6770000, 7500000));
    points.push_back(At(5770000, -2.5e6));
    points.push_back(At(1e15, -1e15));
    points.push_back(At(5770000.0125, 7500000.0125));
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

// Sites hundreds of kilometres apart, each dense: every site falls into a
// few cells of an even grid over all of them.
Points SitesFarApart(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> within(0, 50);
    Points points;
    for (int site = 0; site < 4; ++site)
        for (int i = 0; i < 150; ++i)
            points.push_back(At(5700000 + site * 100000.0 + within(rng), 7400000 + site * 70000.0 + within(rng)));
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

// Coordinates at the ends of the doubles, where spans and distances
// overflow, beside ordinary ones.
Points ExtremeCoordinates(std::mt19937_64& rng) {
    Points points = Uniform(rng);
    points.resize(40);
    const double largest = std::numeric_limits<double>::max();
    const Points extremes = {At(largest, 0),        At(-largest, 0),       At(largest, 1e292),   At(0, -largest),
                             At(-largest, largest), At(-largest, largest), At(largest, -largest)};
    for (const TGeoPointGNSS& p : extremes)
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(rng() % points.size()), p);
    return points;
}

// A list large enough for its outermost points to lie beyond the span the
// cells cover: a dense patch, and on each side a line of strays across it,
// each stray farther out than the one before, two on the same spot.
Points StrayPoints(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> x(5770000, 5770300), y(7500000, 7500300);
    Points points;
    for (int i = 0; i < 4000; ++i)
        points.push_back(At(x(rng), y(rng)));
    for (int k = 0; k < 8; ++k) {
        const double out = 5 + k * 0.5 + (k == 7 ? -0.5 : 0), along = k * 40.0;
        const Points strays = {At(5770000 - out, 7500000 + along), At(5770300 + out, 7500000 + along),
                               At(5770000 + along, 7500000 - out), At(5770000 + along, 7500300 + out)};
        for (const TGeoPointGNSS& stray : strays)
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(rng() % points.size()), stray);
    }
    return points;
}

class NearestPointIndexProperty : public ::testing::TestWithParam<PointSet> {};

// The walk of the survey loop: from each point taken to the nearest
// remaining one, checking every answer against the table.
TEST_P(NearestPointIndexProperty, NearestWalkMatchesTheLinearSearch) {
    std::mt19937_64 rng(20210715);
    const Points points = GetParam().Make(rng);
    TNearestPointIndex index(points);
    Reference reference(points);
    int current = 0;
    while (reference.Count() > 0) {
        const TGeoPointGNSS& last = points[static_cast<std::size_t>(current)];
        index.Remove(current);
        reference.Remove(current);
        double expectedDistance = 0, distance = 0;
        const int expected = reference.Nearest(last.x, last.y, expectedDistance);
        const int found = index.Nearest(last.x, last.y, distance);
        ASSERT_EQ(found, expected) << "after taking position " << current;
        ASSERT_EQ(distance, expectedDistance);
        if (found < 0)
            break;
        current = found;
    }
}

// Random query positions (inside, outside, on the points) and removals in a
// random order.
TEST_P(NearestPointIndexProperty, RandomQueriesAndRemovalsMatchTheLinearSearch) {
    std::mt19937_64 rng(4711);
    const Points points = GetParam().Make(rng);
    TNearestPointIndex index(points);
    Reference reference(points);
    std::vector<int> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::uniform_real_distribution<double> dx(-300, 1300), dy(-300, 1300);
    std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
    for (std::size_t step = 0; step <= order.size(); ++step) {
        for (int q = 0; q < 3; ++q) {
            double x = 5770000 + dx(rng), y = 7500000 + dy(rng);
            if (q == 0) { // exactly on a point, removed or not
                const TGeoPointGNSS& p = points[pick(rng)];
                x = p.x;
                y = p.y;
            }
            double expectedDistance = 0, distance = 0;
            const int expected = reference.Nearest(x, y, expectedDistance);
            ASSERT_EQ(index.Nearest(x, y, distance), expected) << "query " << x << " " << y << " step " << step;
            ASSERT_EQ(distance, expectedDistance);
        }
        if (step < order.size()) {
            index.Remove(order[step]);
            reference.Remove(order[step]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PointSets, NearestPointIndexProperty,
    ::testing::Values(PointSet{"Uniform", Uniform}, PointSet{"Clustered", Clustered},
                      PointSet{"Duplicates", Duplicates}, PointSet{"Collinear", Collinear},
                      PointSet{"Lattice", Lattice}, PointSet{"ShuffledDoubledLattice", ShuffledDoubledLattice},
                      PointSet{"SinglePoint", SinglePoint}, PointSet{"WithUnreachable", WithUnreachable},
                      PointSet{"HugeSpread", HugeSpread}, PointSet{"StrayPoints", StrayPoints},
                      PointSet{"ExtremeCoordinates", ExtremeCoordinates}, PointSet{"SitesFarApart", SitesFarApart}),
    [](const auto& info) { return std::string(info.param.Name); });

// A list of many blocks of cells, searched across block rings: a shuffled
// lattice with every point doubled (many exact ties) answers as the linear
// search does, before and after removals.
TEST(NearestPointIndex, LargeListMatchesTheLinearSearch) {
    std::mt19937_64 rng(1965);
    Points points;
    for (int r = 0; r < 230; ++r)
        for (int c = 0; c < 230; ++c)
            for (int copy = 0; copy < 2; ++copy)
                points.push_back(At(5770000.0 + r * 10.0, 7500000.0 + c * 10.0));
    std::shuffle(points.begin(), points.end(), rng);
    TNearestPointIndex index(points);
    Reference reference(points);
    std::uniform_real_distribution<double> along(-100, 2400);
    std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
    for (int step = 0; step < 200; ++step) {
        const double x = step % 2 ? 5770000 + along(rng) : points[pick(rng)].x;
        const double y = step % 2 ? 7500000 + along(rng) : points[pick(rng)].y;
        double expectedDistance = 0, distance = 0;
        const int expected = reference.Nearest(x, y, expectedDistance);
        ASSERT_EQ(index.Nearest(x, y, distance), expected) << "query " << x << " " << y << " step " << step;
        ASSERT_EQ(distance, expectedDistance);
        const int removed = static_cast<int>(pick(rng));
        index.Remove(removed);
        reference.Remove(removed);
    }
}

TEST(NearestPointIndex, TiesGoToTheLowestRemainingPositionAndRemovedPointsAreNeverFound) {
    // Four points at exactly 5 m from the origin, listed out of order.
    const Points points = {At(20, 0), At(-3, 4), At(4, -3), At(3, 4), At(-4, -3)};
    TNearestPointIndex index(points);
    double distance = 0;
    EXPECT_EQ(index.Nearest(0, 0, distance), 1);
    EXPECT_EQ(distance, 5.0);
    index.Remove(1);
    index.Remove(1); // twice: nothing more happens
    index.Remove(-1);
    index.Remove(99);
    EXPECT_EQ(index.Remaining(), 4);
    EXPECT_EQ(index.Nearest(0, 0, distance), 2);
    index.Remove(2);
    index.Remove(3);
    index.Remove(4);
    EXPECT_EQ(index.Nearest(0, 0, distance), 0);
    EXPECT_EQ(distance, 20.0);
    index.Remove(0);
    EXPECT_EQ(index.Remaining(), 0);
    EXPECT_EQ(index.Nearest(0, 0, distance), -1);
    EXPECT_EQ(distance, NoValue);
}

TEST(NearestPointIndex, NothingIsFoundAtNoValueOrFartherOrFromAnUndefinedPosition) {
    TNearestPointIndex empty(Points{});
    double distance = 0;
    EXPECT_EQ(empty.Nearest(0, 0, distance), -1);

    TNearestPointIndex index(Points{At(NoValue, 0), At(0, 0)});
    EXPECT_EQ(index.Nearest(0, 0, distance), 1);
    index.Remove(1);
    EXPECT_EQ(index.Nearest(0, 0, distance), -1);
    EXPECT_EQ(distance, NoValue);
    TNearestPointIndex near(Points{At(1, 1)});
    EXPECT_EQ(near.Nearest(std::nan(""), 0, distance), -1);
    EXPECT_EQ(near.Nearest(INFINITY, 0, distance), -1);
}

} // namespace
} // namespace satrove
