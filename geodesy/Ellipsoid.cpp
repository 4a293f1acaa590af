/*
 * Derives shape quantities and series constants from the semi-major axis and inverse flattening
 * alone, and supplies the two ellipsoids as shared constants. The derivation never reads Stored,
 * so its results can be compared with the stored numbers.
 */
#include "geodesy/Ellipsoid.h"

#include <cmath>

namespace satrove {

Extended Ellipsoid::Eccentricity() const {
    const Extended f = 1 / InverseFlattening;
    return std::sqrt(2 * f - f * f);
}

Extended Ellipsoid::ThirdFlattening() const {
    const Extended f = 1 / InverseFlattening;
    return f / (2 - f);
}

InverseSeries Ellipsoid::DerivedSeries() const {
    const Extended n = ThirdFlattening();
    const Extended n2 = n * n;
    const Extended n3 = n2 * n;
    const Extended n4 = n3 * n;
    InverseSeries s;
    s.RectifyingRadius = SemiMajorAxis / (1 + n) * (1 + n2 / 4 + n4 / 64);
    // Entry k starts at order n^k and terms beyond n^4 are dropped. For 1/f = 298.3, n is about
    // 0.001679, so the first entry is about -0.00083949 + 0.00000188 = -0.00083761.
    s.InverseCoefficients = {-(n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360), -(n2 / 48 + n3 / 15 - 437 * n4 / 1440),
                             -(17 * n3 / 480 - 37 * n4 / 840), -(4397 * n4 / 161280)};
    s.LatitudeCoefficients = {2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45, 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45,
                              56 * n3 / 15 - 136 * n4 / 35, 4279 * n4 / 630};
    return s;
}

const Ellipsoid& Krassowski1940() {
    // Built once, on the first call, even when threads race; the returned reference stays valid
    // until the program ends.
    static const Ellipsoid ellipsoid{
        6378245.0L,
        298.3L,
        {6367558.49687L,
         {-0.0008376121004223L, -5.904168570212e-8L, -1.672768339465e-10L, -2.16649252299e-13L},
         {0.003356069601754L, 6.569986331658e-6L, 1.763896519657e-8L, 5.39737981693e-11L}}};
    return ellipsoid;
}

const Ellipsoid& Grs80() {
    static const Ellipsoid ellipsoid{
        6378137.0L,
        298.257222101L,
        {6367449.14577L,
         {-0.0008377321681641L, -5.905869626083e-8L, -1.673488904988e-10L, -2.167737805597e-13L},
         {0.003356551485597L, 6.571873148459e-6L, 1.764656426454e-8L, 5.40048218776e-11L}}};
    return ellipsoid;
}

} // namespace satrove
