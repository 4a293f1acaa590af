#include "geodesy/PlaneSystem.h"

#include "geodesy/CoordinateSystems.h"

#include "GeodesyReferencePoints.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace satrove;
using test::GeodesyReferencePoint;

namespace {

class ReferencePoints : public ::testing::TestWithParam<GeodesyReferencePoint> {};

// A plane point of a catalogue system, converted.
GeodeticPosition Reverse(const std::string& system, double x, double y) {
    const std::optional<PlaneSystem> plane = CatalogueSystem(system);
    EXPECT_TRUE(plane) << system;
    return plane ? plane->Reverse(x, y) : GeodeticPosition{};
}

} // namespace

// Every point of the reference table, in its system, to its tolerance.
TEST_P(ReferencePoints, AgreeWithinTheirTolerance) {
    const GeodesyReferencePoint& p = GetParam();
    SCOPED_TRACE(p.Source);
    const std::optional<PlaneSystem> system = CatalogueSystem(p.System);
    ASSERT_TRUE(system) << "not a catalogue system: " << p.System;
    const GeodeticPosition position = system->Reverse(p.X, p.Y);
    EXPECT_NEAR(static_cast<double>(position.Latitude), p.B, p.ToleranceB);
    EXPECT_NEAR(static_cast<double>(position.Longitude), p.L, p.ToleranceL);
}

INSTANTIATE_TEST_SUITE_P(Table, ReferencePoints, ::testing::ValuesIn(test::ReadGeodesyReferencePoints()),
                         [](const ::testing::TestParamInfo<GeodesyReferencePoint>& info) {
                             return "Line" + std::to_string(info.param.Line);
                         });

TEST(GeodesyReferenceTable, ReadsEveryCaseAndRefusesAMalformedOne) {
    const std::vector<GeodesyReferencePoint> points = test::ReadGeodesyReferencePoints();
    ASSERT_GE(points.size(), 9u);
    // The 1965/1 origin, written in degrees, minutes and seconds.
    EXPECT_EQ(points[4].System, "1965/1");
    EXPECT_DOUBLE_EQ(points[4].B, 50.625);
    EXPECT_DOUBLE_EQ(points[4].L, 21.0 + 5.0 / 60);
    EXPECT_EQ(points[4].ToleranceB, 5e-9);
    EXPECT_EQ(points[4].ToleranceL, 5e-9);
    EXPECT_EQ(points.back().ToleranceB, 1e-8);
    EXPECT_EQ(points.back().ToleranceL, 1.4e-13);
    EXPECT_NE(points.back().Source.find("field book"), std::string::npos);

    test::TempDir dir;
    const std::string path = dir.File("points.txt");
    for (const char* line : {"\"2000/7\" 5600000 7500000 50,5 21 5e-9 a decimal comma",
                             "\"2000/7\" 5600000 7500000 50.5 21 5e-9", "\"2000/7\" 5600000 7500000 50:30 21 1e-9 x"}) {
        SCOPED_TRACE(line);
        test::WriteFile(path, std::string(line) + "\r\n");
        EXPECT_THROW(test::ReadGeodesyReferencePoints(path), std::runtime_error);
    }
}

// The stored double is the central meridian itself; the extended result may
// differ in its last bits, because the 80-bit constant for half of pi lies
// one unit below the arctangent's value.
TEST(PlaneSystem, CentralMeridianStoresAsItsExactLongitude) {
    for (const char* system : {"2000/7", "1942/21", "WGS 84 / UTM zone 34N"}) {
        SCOPED_TRACE(system);
        const GeodeticPosition position = Reverse(system, 5600000, system[0] == 'W' ? 500000 : 7500000);
        EXPECT_EQ(static_cast<double>(position.Longitude), 21.0);
    }
}

TEST(PlaneSystem, SouthernUtmZoneMirrorsTheEquator) {
    const GeodeticPosition north = Reverse("WGS 84 / UTM zone 34N", 1000000, 600000);
    const GeodeticPosition south = Reverse("WGS 84 / UTM zone 34S", 10000000 - 1000000, 600000);
    EXPECT_NEAR(static_cast<double>(south.Latitude), -static_cast<double>(north.Latitude), 1e-12);
    EXPECT_NEAR(static_cast<double>(south.Longitude), static_cast<double>(north.Longitude), 1e-12);
}

// With correctly rounded functions the conversion's bits are those of its
// formulas alone: an implementation of the same formulas written apart from
// the program (tools/conversion_reference.py, every operation rounded to 64
// bits and every function correctly rounded) gives the same latitude and
// longitude, bit for bit. A function of the main path called on another
// argument or rewritten in terms of others (tan g as sin g / cos g, say)
// shows here; in the series' small terms such a change seldom reaches the
// result's last bit.
TEST(PlaneSystem, GivesTheBitsOfTheFormulasWithCorrectlyRoundedFunctions) {
    std::ifstream in(std::string(SATROVE_TEST_DATA_DIR) + "/geodesy/conversion-reference.txt");
    std::string line;
    int cases = 0;
    int wrong = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::vector<Extended> v;
        std::string text;
        while (fields >> text)
            v.push_back(std::strtold(text.c_str(), nullptr));
        ASSERT_EQ(v.size(), 14u) << line;
        ProjectionParameters p;
        p.RectifyingRadius = v[0];
        p.InverseCoefficients = {v[1], v[2], v[3], v[4]};
        p.LatitudeCoefficients = {v[5], v[6], v[7], v[8]};
        p.CentralMeridian = v[9];
        p.ScaleFactor = 1;
        const GeodeticPosition got = PlaneSystem(p).Reverse(v[10], v[11]);
        ++cases;
        if ((got.Latitude != v[12] || got.Longitude != v[13]) && ++wrong <= 10)
            ADD_FAILURE() << "X " << static_cast<double>(v[10]) << ", Y " << static_cast<double>(v[11])
                          << ": latitude off by " << static_cast<double>(got.Latitude - v[12]) << ", longitude off by "
                          << static_cast<double>(got.Longitude - v[13]);
    }
    EXPECT_EQ(cases, 360);
    EXPECT_EQ(wrong, 0);
}
