#pragma once
// The two ellipsoids of the national systems and the constants of the
// inverse transverse Mercator series on each.

#include "points/Extended.h"

#include <array>

namespace satrove {

// The ellipsoid constants of the inverse transverse Mercator series:
// Krueger's series from the normalised plane to the conformal sphere and the
// series from conformal to geodetic latitude.
struct InverseSeries {
    Extended RectifyingRadius = 0;                  // metres: meridian arc length per radian
    std::array<Extended, 4> InverseCoefficients{};  // normalised plane to conformal sphere, with negative sign
    std::array<Extended, 4> LatitudeCoefficients{}; // conformal to geodetic latitude
};

struct Ellipsoid {
    Extended SemiMajorAxis;     // metres
    Extended InverseFlattening; // a / (a - b)
    // The constants the conversion computes with, as published for the
    // ellipsoid (13 significant digits and more). They are kept as stored
    // numbers, not derived at run time, so that every bit of a conversion
    // stays as it always was; DerivedSeries shows where they come from.
    InverseSeries Stored;

    // First eccentricity, sqrt(2f - f^2).
    Extended Eccentricity() const;
    // Third flattening n = f / (2 - f).
    Extended ThirdFlattening() const;
    // The series constants computed from the ellipsoid to fourth order in
    // the third flattening: A = a / (1 + n) (1 + n^2/4 + n^4/64), the inverse
    // Krueger coefficients and the conformal-to-geodetic coefficients.
    InverseSeries DerivedSeries() const;
};

// Krassowski 1940: a = 6378245 m, 1/f = 298.3 (e = 0.0818133340169).
const Ellipsoid& Krassowski1940();

// GRS 80: a = 6378137 m, 1/f = 298.257222101 (e = 0.0818191910428).
const Ellipsoid& Grs80();

} // namespace satrove
