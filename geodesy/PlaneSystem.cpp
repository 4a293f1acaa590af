#include "geodesy/PlaneSystem.h"

#include "geodesy/ExtendedTrig.h"
#include "geodesy/QuasiStereographic.h"

#include <cmath>
#include <numbers>

namespace satrove {
namespace {

constexpr Extended kHalfPi = 1.5707963267948966192L;
constexpr Extended kPi = std::numbers::pi_v<Extended>;

// Cosines and sines of 2a, 4a, 6a and 8a (circular or hyperbolic).
struct Multiples {
    Extended C2, S2, C4, S4, C6, S6, C8, S8;
};

Multiples CircularMultiples(Extended c2, Extended s2) {
    Multiples m{c2, s2, 0, 0, 0, 0, 0, 0};
    m.C4 = c2 * c2 - s2 * s2;
    m.S4 = 2 * s2 * c2;
    m.C6 = m.C4 * c2 - m.S4 * s2;
    m.S6 = m.S4 * c2 + m.C4 * s2;
    m.C8 = m.C4 * m.C4 - m.S4 * m.S4;
    m.S8 = 2 * m.S4 * m.C4;
    return m;
}

Multiples HyperbolicMultiples(Extended c2, Extended s2) {
    Multiples m{c2, s2, 0, 0, 0, 0, 0, 0};
    m.C4 = c2 * c2 + s2 * s2;
    m.S4 = 2 * s2 * c2;
    m.C6 = m.C4 * c2 + m.S4 * s2;
    m.S6 = m.S4 * c2 + m.C4 * s2;
    m.C8 = m.C4 * m.C4 + m.S4 * m.S4;
    m.S8 = 2 * m.S4 * m.C4;
    return m;
}

} // namespace

GeodeticPosition PlaneSystem::Reverse(Extended x, Extended y) const {
    const ProjectionParameters& p = FParameters;
    Extended xs = (x - p.FalseNorthing) / p.ScaleFactor;
    Extended ys = (y - p.FalseEasting) / p.ScaleFactor;
    if (p.QuasiStereographic)
        QuasiStereographicToGaussKrueger({p.SphereRadius, p.OriginNorthing}, xs, ys);

    const Extended xi = xs / p.RectifyingRadius;
    const Extended eta = ys / p.RectifyingRadius;

    // Krueger's series from the normalised plane to the conformal sphere.
    // The sines and cosines of 4, 6 and 8 xi (and the hyperbolic functions
    // of 4, 6 and 8 eta) come from those of 2 xi by the multiple-angle
    // formulas: their terms are a thousand times smaller than the first,
    // so a rounding of the last bit there is lost long before the result's.
    const auto& c = p.InverseCoefficients;
    Extended ch2 = 0, sh2 = 0;
    trig::CoshSinh(2 * eta, ch2, sh2);
    const Multiples h = HyperbolicMultiples(ch2, sh2);
    const Multiples t = CircularMultiples(trig::Cos(2 * xi), trig::Sin(2 * xi));
    const Extended xi1 = (((c[0] * t.S2 * h.C2 + c[1] * t.S4 * h.C4) + c[2] * t.S6 * h.C6) + c[3] * t.S8 * h.C8) + xi;
    const Extended eta1 = (((c[0] * t.C2 * h.S2 + c[1] * t.C4 * h.S4) + c[2] * t.C6 * h.S6) + c[3] * t.C8 * h.S8) + eta;

    const Extended g = 2 * std::atan(std::exp(eta1)) - kHalfPi;
    const Extended chi = std::asin(trig::Cos(g) * trig::Sin(xi1));

    const auto& q = p.LatitudeCoefficients;
    const Multiples u = CircularMultiples(trig::Cos(2 * chi), trig::Sin(2 * chi));
    const Extended phi = (((chi + q[0] * u.S2) + q[1] * u.S4) + q[2] * u.S6) + q[3] * u.S8;
    const Extended lambda = std::atan(trig::Tan(g) / trig::Cos(xi1));

    GeodeticPosition position;
    position.Latitude = (phi * 180) / kPi;
    position.Longitude = (lambda * 180) / kPi + p.CentralMeridian;
    return position;
}

} // namespace satrove
