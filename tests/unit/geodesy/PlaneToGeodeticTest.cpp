#include "geodesy/PlaneToGeodetic.h"

#include "geodesy/CoordinateSystems.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

using namespace satrove;

namespace {

struct ReferencePoint {
    const char* system;
    double x;
    double y;
    double lat;
    double lon;
    friend void PrintTo(const ReferencePoint& c, std::ostream* os) { *os << c.system << ' ' << c.x << ' ' << c.y; }
};

class ReferencePoints : public ::testing::TestWithParam<ReferencePoint> {};

double Number(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Degrees of a D.MMSSfffffffff text.
double FromDms(const std::string& text) {
    const auto point = text.find('.');
    const double degrees = Number(text.substr(0, point));
    const double minutes = Number(text.substr(point + 1, 2));
    const double seconds = Number(text.substr(point + 3, 2) + "." + text.substr(point + 5));
    return degrees + minutes / 60 + seconds / 3600;
}

} // namespace

TEST_P(ReferencePoints, AgreeToEightDecimals) {
    const ReferencePoint& c = GetParam();
    ASSERT_TRUE(SelectCoordinateSystem(c.system));
    Extended lat = 0, lon = 0;
    PlaneToGeodetic(c.x, c.y, lat, lon);
    EXPECT_NEAR(static_cast<double>(lat), c.lat, 5e-9);
    EXPECT_NEAR(static_cast<double>(lon), c.lon, 5e-9);
}

// The 1965/1 point away from the origin depends on the x^2 y^3 term over the
// sixth power of the radius.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ReferencePoints,
    ::testing::Values(ReferencePoint{"2000/7", 5600000, 7500000, 50.53566422, 21},
                      ReferencePoint{"2000/7", 5600000, 7550000, 50.53352831, 21.70528427},
                      ReferencePoint{"1992", 500000, 500000, 52.36594762, 19},
                      ReferencePoint{"1942/21", 5600000, 7500000, 50.53090272, 21},
                      ReferencePoint{"1965/1", 5467000, 4637000, 50.625, 21.0 + 5.0 / 60},
                      ReferencePoint{"1965/1", 5517000, 4687000, 51.07236619, 21.79684529},
                      ReferencePoint{"GUGiK-80", 500000, 500000, 52.0 + 10.0 / 60, 19.0 + 10.0 / 60}),
    [](const ::testing::TestParamInfo<ReferencePoint>& info) { return "Point" + std::to_string(info.index); });

// The stored double is the central meridian itself; the extended result may
// differ in its last bits, because the 80-bit constant for half of pi lies
// one unit below the arctangent's value.
TEST(PlaneToGeodetic, CentralMeridianStoresAsItsExactLongitude) {
    for (const char* system : {"2000/7", "1942/21", "WGS 84 / UTM zone 34N"}) {
        SCOPED_TRACE(system);
        ASSERT_TRUE(SelectCoordinateSystem(system));
        Extended lat = 0, lon = 0;
        PlaneToGeodetic(5600000, system[0] == 'W' ? 500000 : 7500000, lat, lon);
        EXPECT_EQ(static_cast<double>(lon), 21.0);
    }
}

// Positions of a field book in zone 2000/7, written as D.MMSSfffffffff: the
// longitudes to every printed digit; the printed latitudes lie 0.0000217"
// south of the conversion, so they are held to 1e-8 degree.
TEST(PlaneToGeodetic, FieldBookPositionsIn2000Zone7) {
    struct Case {
        double x, y;
        const char* lat;
        const char* lon;
    };
    const Case cases[] = {{5790715.062, 7500000.004, "52.1459999973370", "21.0000000210867"},
                          {5790835.067, 7500060.011, "52.1503882796868", "21.0003163660116"}};
    ASSERT_TRUE(SelectCoordinateSystem("2000/7"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lon);
        Extended lat = 0, lon = 0;
        PlaneToGeodetic(c.x, c.y, lat, lon);
        EXPECT_EQ(FormatDMS(static_cast<double>(lon)), c.lon);
        EXPECT_NEAR(static_cast<double>(lat), FromDms(c.lat), 1e-8);
    }
}

TEST(PlaneToGeodetic, SouthernUtmZoneMirrorsTheEquator) {
    ASSERT_TRUE(SelectCoordinateSystem("WGS 84 / UTM zone 34N"));
    Extended latNorth = 0, lonNorth = 0;
    PlaneToGeodetic(1000000, 600000, latNorth, lonNorth);
    ASSERT_TRUE(SelectCoordinateSystem("WGS 84 / UTM zone 34S"));
    Extended latSouth = 0, lonSouth = 0;
    PlaneToGeodetic(10000000 - 1000000, 600000, latSouth, lonSouth);
    EXPECT_NEAR(static_cast<double>(latSouth), -static_cast<double>(latNorth), 1e-12);
    EXPECT_NEAR(static_cast<double>(lonSouth), static_cast<double>(lonNorth), 1e-12);
}
