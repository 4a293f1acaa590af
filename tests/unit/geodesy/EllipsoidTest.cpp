#include "geodesy/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace satrove;

namespace {

struct EllipsoidCase {
    const char* name;
    const Ellipsoid& (*ellipsoid)();
    long double eccentricity; // as published, 13 significant digits
    friend void PrintTo(const EllipsoidCase& c, std::ostream* os) { *os << c.name; }
};

class EllipsoidSeries : public ::testing::TestWithParam<EllipsoidCase> {};

} // namespace

// The conversion computes with the stored constants; computed from the
// ellipsoid's axis and flattening they come out the same: every coefficient
// to 1e-15, the rectifying radius to its last stored digit (5 decimals).
TEST_P(EllipsoidSeries, DerivedFromTheEllipsoidEqualsTheStoredNumbers) {
    const Ellipsoid& e = GetParam().ellipsoid();
    const InverseSeries derived = e.DerivedSeries();
    EXPECT_NEAR(derived.RectifyingRadius, e.Stored.RectifyingRadius, 5e-6L);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_NEAR(derived.InverseCoefficients[k], e.Stored.InverseCoefficients[k], 1e-15L);
        EXPECT_NEAR(derived.LatitudeCoefficients[k], e.Stored.LatitudeCoefficients[k], 1e-15L);
        // The higher terms are tiny: each must also agree in its own stored
        // digits (12 to 13 significant ones).
        EXPECT_NEAR(derived.InverseCoefficients[k] / e.Stored.InverseCoefficients[k], 1.0L, 3e-13L);
        EXPECT_NEAR(derived.LatitudeCoefficients[k] / e.Stored.LatitudeCoefficients[k], 1.0L, 3e-13L);
    }
}

TEST_P(EllipsoidSeries, EccentricityIsThePublishedOne) {
    EXPECT_NEAR(GetParam().ellipsoid().Eccentricity(), GetParam().eccentricity, 5e-14L);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EllipsoidSeries,
                         ::testing::Values(EllipsoidCase{"Krassowski1940", &Krassowski1940, 0.0818133340169L},
                                           EllipsoidCase{"Grs80", &Grs80, 0.0818191910428L}),
                         [](const ::testing::TestParamInfo<EllipsoidCase>& info) { return info.param.name; });
