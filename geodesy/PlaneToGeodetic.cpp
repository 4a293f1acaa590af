/*
 * Converts a plane point of the currently selected system to latitude and longitude in degrees.
 * The false origin and the scale come off first, a quasi-stereographic point then moves onto the
 * Gauss-Krueger plane of its sphere, and the rest is one chain from normalised plane to conformal
 * sphere to geodetic latitude. CurrentProjection is asked on each call, so the result depends on
 * the selection in force at that moment.
 */
#include "geodesy/PlaneToGeodetic.h"

#include "geodesy/CoordinateSystems.h"
#include "geodesy/ExtendedTrig.h"

#include <cmath>
#include <numbers>

namespace satrove {
namespace {

constexpr Extended kHalfPi = 1.5707963267948966192L;
constexpr Extended kPi = std::numbers::pi_v<Extended>;

Extended Power(Extended base, int exponent) {
    Extended result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// The quasi-stereographic plane of a 1965 zone (or GUGiK-80) onto the
// Gauss-Krueger plane of the zone's sphere, by the fixed power series.
void QuasiStereographicToGaussKrueger(const ProjectionParameters &p, Extended &xs, Extended &ys) {
    // Both series need the original pair, and xs is overwritten before ys is worked out.
    const Extended x = xs;
    const Extended y = ys;
    const Extended r = p.SphereRadius;
    const Extended r2 = Power(r, 2);
    const Extended r4 = Power(r, 4);
    const Extended r6 = Power(r, 6);
    xs = ((x + p.OriginNorthing) - Power(x, 3) / (12 * r2)) + x * Power(y, 2) / (4 * r2);
    ys = y - Power(x, 2) * y / (4 * r2) + Power(y, 3) / (12 * r2) + Power(x, 4) * y / (16 * r4) -
         Power(x, 2) * Power(y, 3) / (8 * r6) + Power(y, 5) / (80 * r4) - Power(x, 6) * y / (64 * r6);
}

} // namespace

void PlaneToGeodetic(Extended x, Extended y, Extended &lat, Extended &lon) {
    const ProjectionParameters &p = CurrentProjection();
    Extended xs = (x - p.FalseNorthing) / p.ScaleFactor;
    Extended ys = (y - p.FalseEasting) / p.ScaleFactor;
    if (p.QuasiStereographic)
        QuasiStereographicToGaussKrueger(p, xs, ys);

    // Metres divided by the arc length per radian give radians. On the central meridian eta is 0,
    // so the sinh terms and eta1 vanish, g is 0 up to rounding and the longitude comes out as
    // CentralMeridian.
    const Extended xi = xs / p.RectifyingRadius;
    const Extended eta = ys / p.RectifyingRadius;

    // Krueger's series from the normalised plane to the conformal sphere.
    const auto &c = p.InverseCoefficients;
    Extended ch2 = 0, sh2 = 0, ch4 = 0, sh4 = 0, ch6 = 0, sh6 = 0, ch8 = 0, sh8 = 0;
    trig::CoshSinh(2 * eta, ch2, sh2);
    trig::CoshSinh(4 * eta, ch4, sh4);
    trig::CoshSinh(6 * eta, ch6, sh6);
    trig::CoshSinh(8 * eta, ch8, sh8);
    const Extended xi1 = (((c[0] * trig::Sin(2 * xi) * ch2 + c[1] * trig::Sin(4 * xi) * ch4) +
                           c[2] * trig::Sin(6 * xi) * ch6) +
                          c[3] * trig::Sin(8 * xi) * ch8) +
                         xi;
    const Extended eta1 = (((c[0] * trig::Cos(2 * xi) * sh2 + c[1] * trig::Cos(4 * xi) * sh4) +
                            c[2] * trig::Cos(6 * xi) * sh6) +
                           c[3] * trig::Cos(8 * xi) * sh8) +
                          eta;

    const Extended g = 2 * std::atan(std::exp(eta1)) - kHalfPi;
    const Extended chi = std::asin(trig::Cos(g) * trig::Sin(xi1));

    const auto &q = p.LatitudeCoefficients;
    const Extended phi = (((chi + q[0] * trig::Sin(2 * chi)) + q[1] * trig::Sin(4 * chi)) + q[2] * trig::Sin(6 * chi)) +
                         q[3] * trig::Sin(8 * chi);
    // The arctangent of a quotient keeps the longitude difference within 90 degrees either way,
    // however far out the point lies.
    const Extended lambda = std::atan(trig::Tan(g) / trig::Cos(xi1));

    lat = (phi * 180) / kPi;
    lon = (lambda * 180) / kPi + p.CentralMeridian;
}

} // namespace satrove
