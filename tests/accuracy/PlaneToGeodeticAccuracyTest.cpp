// The plane-to-geodetic conversion against PROJ, system by system, over a
// sample covering each system's boxes in the installed zone file. PROJ gets
// the system's own definition on the same ellipsoid, without datum shift; our
// latitude and longitude go back through PROJ's forward projection, and the
// distance to the original plane point is the disagreement. The points of the
// reference table (tests/data/geodesy/reference-points.txt) are checked the
// same way, so that a case added there is held against PROJ too, and so is
// a run of satrove-cli with a coordinate system chosen over the zone file's.

#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneSystem.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "rawbook/RawBook.h"

#include "../unit/cli/CliTestSupport.h"
#include "GeodesyReferencePoints.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace satrove;

namespace {

struct SystemCase {
    const char* name;
    const char* definition; // PROJ string; PROJ's x is our Y (easting), its y our X (northing)
    double inPoland;        // metres, largest disagreement allowed over Poland's territory
    double inBoxes;         // metres, largest disagreement allowed anywhere in the system's boxes
    const char* why;
    friend void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }
};

constexpr const char* kGrs80 = " +ellps=GRS80 +units=m +no_defs";
constexpr const char* kKrassowski = " +ellps=krass +units=m +no_defs";

// The 1965 zones 1-4 and GUGiK-80 are quasi-stereographic: their fixed series
// is not PROJ's double stereographic, so they agree only to the centimetre,
// and less well at the far corners of their boxes, outside the territory.
// 1965/5 uses its rounded central meridian 18.95833333; GUGiK-80 its scale
// 0.9997142857, where the EPSG definition has 0.999714.
const SystemCase kSystems[] = {
    {"1992", "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000", 1e-5, 1e-5, "same projection"},
    {"2000/5", "+proj=tmerc +lat_0=0 +lon_0=15 +k=0.999923 +x_0=5500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"2000/6", "+proj=tmerc +lat_0=0 +lon_0=18 +k=0.999923 +x_0=6500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"2000/7", "+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"2000/8", "+proj=tmerc +lat_0=0 +lon_0=24 +k=0.999923 +x_0=8500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"WGS 84 / UTM zone 34N", "+proj=utm +zone=34", 1e-5, 1e-5, "same projection on GRS 80"},
    {"1965/5", "+proj=tmerc +lat_0=0 +lon_0=18.958333333333333 +k=0.999983 +x_0=237000 +y_0=-4700000", 3e-4, 3e-4,
     "rounded central meridian"},
    {"1965/1", "+proj=sterea +lat_0=50.625 +lon_0=21.083333333333333 +k=0.9998 +x_0=4637000 +y_0=5467000", 0.013, 0.026,
     "quasi-stereographic series"},
    {"1965/2", "+proj=sterea +lat_0=53.001944444444444 +lon_0=21.502777777777778 +k=0.9998 +x_0=4603000 +y_0=5806000",
     0.009, 0.017, "quasi-stereographic series"},
    {"1965/3", "+proj=sterea +lat_0=53.583333333333333 +lon_0=17.008333333333333 +k=0.9998 +x_0=3501000 +y_0=5999000",
     0.009, 0.020, "quasi-stereographic series"},
    {"1965/4", "+proj=sterea +lat_0=51.670833333333333 +lon_0=16.672222222222222 +k=0.9998 +x_0=3703000 +y_0=5627000",
     0.012, 0.016, "quasi-stereographic series"},
    {"GUGiK-80", "+proj=sterea +lat_0=52.166666666666667 +lon_0=19.166666666666667 +k=0.999714 +x_0=500000 +y_0=500000",
     0.12, 0.37, "catalogue scale 0.9997142857"},
    {"1942/15", "+proj=tmerc +lat_0=0 +lon_0=15 +k=1 +x_0=5500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"1942/18", "+proj=tmerc +lat_0=0 +lon_0=18 +k=1 +x_0=6500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"1942/21", "+proj=tmerc +lat_0=0 +lon_0=21 +k=1 +x_0=7500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"1942/24", "+proj=tmerc +lat_0=0 +lon_0=24 +k=1 +x_0=8500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"1942/15(6)", "+proj=tmerc +lat_0=0 +lon_0=15 +k=1 +x_0=3500000 +y_0=0", 1e-5, 1e-5, "same projection"},
    {"1942/21(6)", "+proj=tmerc +lat_0=0 +lon_0=21 +k=1 +x_0=4500000 +y_0=0", 1e-5, 1e-5, "same projection"},
};

bool OnKrassowski(const std::string& name) {
    return name.rfind("1965/", 0) == 0 || name.rfind("1942/", 0) == 0 || name == "GUGiK-80";
}

// A rough outline of Poland's territory (longitude, latitude), a few
// kilometres wide of the border: where the systems are used.
constexpr double kPoland[][2] = {
    {14.12, 52.83}, {14.75, 52.07}, {14.60, 51.80}, {15.00, 51.10}, {14.82, 50.87}, {15.38, 50.78}, {16.20, 50.65},
    {16.45, 50.30}, {16.90, 50.45}, {17.00, 50.20}, {17.70, 50.32}, {18.00, 50.00}, {18.85, 49.50}, {19.40, 49.20},
    {20.00, 49.20}, {20.90, 49.30}, {21.60, 49.40}, {22.60, 49.05}, {22.90, 49.10}, {22.70, 49.60}, {23.50, 50.30},
    {24.10, 50.80}, {23.60, 51.60}, {23.90, 52.10}, {23.20, 52.40}, {23.90, 52.70}, {23.50, 53.90}, {22.80, 54.36},
    {19.60, 54.45}, {18.60, 54.40}, {18.40, 54.80}, {17.00, 54.70}, {16.00, 54.25}, {14.20, 53.90}, {14.40, 53.25}};

bool InPoland(double lat, double lon) {
    bool inside = false;
    const std::size_t n = std::size(kPoland);
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = kPoland[i][0], yi = kPoland[i][1], xj = kPoland[j][0], yj = kPoland[j][1];
        if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

struct Box {
    double xLower, yLower, xUpper, yUpper;
};

// The boxes of a system in the zone file the build installs.
std::vector<Box> BoxesOf(const std::string& name) {
    std::vector<Box> boxes;
    const std::string content = ReadFileBytes(std::string(SATROVE_SOURCE_DIR) + "/data/proj.txt");
    for (const std::string& line : SplitLines(content)) {
        const auto fields = SplitFields(line);
        if (fields.size() < 5 || fields[0] != name)
            continue;
        boxes.push_back(
            {StrToFloatAny(fields[1]), StrToFloatAny(fields[2]), StrToFloatAny(fields[3]), StrToFloatAny(fields[4])});
    }
    return boxes;
}

class ProjAgreement : public ::testing::TestWithParam<SystemCase> {
protected:
    void SetUp() override { FContext = proj_context_create(); }
    void TearDown() override { proj_context_destroy(FContext); }
    PJ_CONTEXT* FContext = nullptr;
};

} // namespace

TEST_P(ProjAgreement, OverTheSystemsBoxes) {
    const SystemCase& c = GetParam();
    const std::string definition = std::string(c.definition) + (OnKrassowski(c.name) ? kKrassowski : kGrs80);
    PJ* projection = proj_create(FContext, definition.c_str());
    ASSERT_NE(projection, nullptr) << definition;
    const std::optional<PlaneSystem> system = CatalogueSystem(c.name);
    ASSERT_TRUE(system);
    const std::vector<Box> boxes = BoxesOf(c.name);
    ASSERT_FALSE(boxes.empty()) << "no box for " << c.name;

    constexpr int kSteps = 24;
    double worst = 0, sumSquares = 0, worstInPoland = 0;
    int count = 0, inPoland = 0;
    double worstX = 0, worstY = 0;
    for (const Box& box : boxes) {
        for (int i = 0; i <= kSteps; ++i) {
            for (int j = 0; j <= kSteps; ++j) {
                const double x = box.xLower + (box.xUpper - box.xLower) * i / kSteps;
                const double y = box.yLower + (box.yUpper - box.yLower) * j / kSteps;
                const GeodeticPosition position = system->Reverse(x, y);
                const Extended lat = position.Latitude, lon = position.Longitude;
                PJ_COORD geodetic =
                    proj_coord(proj_torad(static_cast<double>(lon)), proj_torad(static_cast<double>(lat)), 0, 0);
                const PJ_COORD plane = proj_trans(projection, PJ_FWD, geodetic);
                const double d = std::hypot(plane.xy.x - y, plane.xy.y - x);
                ASSERT_TRUE(std::isfinite(d)) << "X " << x << " Y " << y;
                if (d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
                if (InPoland(static_cast<double>(lat), static_cast<double>(lon))) {
                    worstInPoland = std::max(worstInPoland, d);
                    ++inPoland;
                }
                sumSquares += d * d;
                ++count;
            }
        }
    }
    proj_destroy(projection);
    std::cout << "  " << c.name << ": largest " << worst * 1000 << " mm, rms " << std::sqrt(sumSquares / count) * 1000
              << " mm over " << count << " points (" << c.why << "), at X " << worstX << " Y " << worstY
              << "; in Poland " << worstInPoland * 1000 << " mm over " << inPoland << " points\n";
    EXPECT_LE(worstInPoland, c.inPoland) << c.why;
    EXPECT_LE(worst, c.inBoxes) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ProjAgreement, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemCase>& info) {
                             return "System" + std::to_string(info.index);
                         });

// Every system a user may choose is one held against PROJ above, and each
// is offered once.
TEST(ChosenSystemAgainstProj, EveryChoosableSystemHasItsAgreementCheck) {
    std::vector<std::string> checked;
    for (const SystemCase& c : kSystems)
        checked.emplace_back(c.name);
    std::vector<std::string> choosable = ChoosableSystemNames();
    std::sort(checked.begin(), checked.end());
    std::sort(choosable.begin(), choosable.end());
    EXPECT_EQ(choosable, checked);
}

namespace {

// The PROJ definition of a catalogue system, or nothing.
const SystemCase* SystemNamed(const std::string& name) {
    for (const SystemCase& c : kSystems)
        if (name == c.name)
            return &c;
    return nullptr;
}

class ReferenceAgainstProj : public ::testing::TestWithParam<test::GeodesyReferencePoint> {};

} // namespace

// A reference point's B and L, projected by PROJ, give back its X and Y: to
// the system's agreement with PROJ plus the point's own tolerance on the
// ground. A mistyped reference value fails here even where the conversion
// was made to agree with it.
TEST_P(ReferenceAgainstProj, PlanePointOfTheReferenceLatitudeAndLongitude) {
    constexpr double kMetresPerDegree = 111400.0; // at least as many as anywhere on the ellipsoid
    const test::GeodesyReferencePoint& p = GetParam();
    SCOPED_TRACE(p.Source);
    const SystemCase* c = SystemNamed(p.System);
    ASSERT_NE(c, nullptr) << "no PROJ definition for " << p.System;
    const std::string definition = std::string(c->definition) + (OnKrassowski(c->name) ? kKrassowski : kGrs80);
    PJ_CONTEXT* context = proj_context_create();
    PJ* projection = proj_create(context, definition.c_str());
    ASSERT_NE(projection, nullptr) << definition;
    const PJ_COORD plane = proj_trans(projection, PJ_FWD, proj_coord(proj_torad(p.L), proj_torad(p.B), 0, 0));
    proj_destroy(projection);
    proj_context_destroy(context);
    const double allowed = c->inBoxes + std::hypot(p.ToleranceB, p.ToleranceL) * kMetresPerDegree;
    EXPECT_LE(std::hypot(plane.xy.x - p.Y, plane.xy.y - p.X), allowed) << "X " << p.X << " Y " << p.Y;
}

INSTANTIATE_TEST_SUITE_P(Table, ReferenceAgainstProj, ::testing::ValuesIn(test::ReadGeodesyReferencePoints()),
                         [](const ::testing::TestParamInfo<test::GeodesyReferencePoint>& info) {
                             return "Line" + std::to_string(info.param.Line);
                         });

namespace {

// The plane position PROJ gives for a latitude and longitude in the named
// catalogue system (x: easting, y: northing).
PJ_COORD ProjForward(const std::string& system, double latitude, double longitude) {
    const SystemCase* c = SystemNamed(system);
    if (!c)
        throw std::runtime_error("no PROJ definition for " + system);
    const std::string definition = std::string(c->definition) + (OnKrassowski(c->name) ? kKrassowski : kGrs80);
    PJ_CONTEXT* context = proj_context_create();
    PJ* projection = proj_create(context, definition.c_str());
    const PJ_COORD plane =
        projection ? proj_trans(projection, PJ_FWD, proj_coord(proj_torad(longitude), proj_torad(latitude), 0, 0))
                   : proj_coord(HUGE_VAL, HUGE_VAL, 0, 0);
    proj_destroy(projection);
    proj_context_destroy(context);
    return plane;
}

// The largest distance, in metres, between an occupation's plane position
// and the one PROJ gives in `system` for the occupation's latitude and
// longitude.
double LargestDisagreement(const TRawBook& book, const std::string& system) {
    double worst = 0;
    for (const RawOccupation& o : book.Occupations) {
        const PJ_COORD plane = ProjForward(system, o.Latitude, o.Longitude);
        worst = std::max(worst, std::hypot(plane.xy.x - o.Y, plane.xy.y - o.X));
    }
    return worst;
}

} // namespace

// A list in zone 21 of the 1942 system lies in the zone of 2000/7 as well,
// and the zone file recognises 2000/7 first. Chosen with --system, the run
// converts it as 1942/21: every written latitude and longitude, projected by
// PROJ with the 1942/21 definition, gives back the written plane position.
// The recognised run is off by hundreds of metres and says the other
// system was possible.
TEST(ChosenSystemAgainstProj, A1942ZoneListConvertedAsChosen) {
    test::SurveyEnvironment env;
    // The zone file the package installs, where the boxes overlap.
    test::WriteFile(env.File("config/Terravik/Common/Transf/proj.txt"),
                    ReadFileBytes(std::string(SATROVE_SOURCE_DIR) + "/data/proj.txt"));
    std::vector<std::string> points;
    for (int i = 0; i < 12; ++i)
        points.push_back(std::to_string(i + 1) + " " + FormatFixed(3, 5450000.0 + i * 50000.0 + 0.125) + " " +
                         FormatFixed(3, 7410000.0 + (i % 4) * 60000.0 + 0.375) + " 150.000");
    const std::string detail = env.WritePoints("uklad1942.txt", points);
    const std::vector<std::string> common = {"--detail", detail,   "--start-date", "2021-07-15",  "--seed",
                                             "42",       "--grid", "polska",       "--saturdays", "--sundays"};

    std::vector<std::string> chosenArgs = common;
    chosenArgs.insert(chosenArgs.end(), {"--system", "1942/21", "--out", env.File("wybrany.raw")});
    const test::CliResult chosen = test::Cli(chosenArgs, env.Prefix());
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_NE(chosen.out.find(", układ 1942/21 (wybrany), "), std::string::npos) << chosen.out;
    TRawBook book;
    ASSERT_TRUE(ReadRawBook(env.File("wybrany.raw"), book));
    EXPECT_EQ(book.Zone, "1942/21");
    ASSERT_EQ(book.Occupations.size(), points.size());
    EXPECT_LT(LargestDisagreement(book, "1942/21"), 0.002);

    std::vector<std::string> recognisedArgs = common;
    recognisedArgs.insert(recognisedArgs.end(), {"--out", env.File("rozpoznany.raw")});
    const test::CliResult recognised = test::Cli(recognisedArgs, env.Prefix());
    ASSERT_EQ(recognised.code, 0) << recognised.err;
    EXPECT_NE(recognised.out.find(", układ 2000/7, możliwy też 1942/21, "), std::string::npos) << recognised.out;
    TRawBook other;
    ASSERT_TRUE(ReadRawBook(env.File("rozpoznany.raw"), other));
    EXPECT_EQ(other.Zone, "2000/7");
    EXPECT_GT(LargestDisagreement(other, "1942/21"), 100.0);
}
