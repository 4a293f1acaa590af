#include "geodesy/PlaneSystem.h"

#include "geodesy/QuasiStereographic.h"
#include "points/ExtendedKernels.h"

#include <numbers>

namespace satrove {
namespace {

constexpr Extended kHalfPi = 1.5707963267948966192L;
constexpr Extended kPi = std::numbers::pi_v<Extended>;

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
    // Every sine, cosine, tangent, exponential, hyperbolic function and
    // inverse comes from the correctly rounded kernels, called on the
    // arguments the formulas name, so that the result's bits are those of
    // the formulas alone.
    const auto& c = p.InverseCoefficients;
    Extended s2 = 0, c2 = 0, s4 = 0, c4 = 0, s6 = 0, c6 = 0, s8 = 0, c8 = 0;
    kernels::SinCos(2 * xi, s2, c2);
    kernels::SinCos(4 * xi, s4, c4);
    kernels::SinCos(6 * xi, s6, c6);
    kernels::SinCos(8 * xi, s8, c8);
    Extended sh2 = 0, ch2 = 0, sh4 = 0, ch4 = 0, sh6 = 0, ch6 = 0, sh8 = 0, ch8 = 0;
    kernels::SinhCosh(2 * eta, sh2, ch2);
    kernels::SinhCosh(4 * eta, sh4, ch4);
    kernels::SinhCosh(6 * eta, sh6, ch6);
    kernels::SinhCosh(8 * eta, sh8, ch8);
    const Extended xi1 = (((c[0] * s2 * ch2 + c[1] * s4 * ch4) + c[2] * s6 * ch6) + c[3] * s8 * ch8) + xi;
    const Extended eta1 = (((c[0] * c2 * sh2 + c[1] * c4 * sh4) + c[2] * c6 * sh6) + c[3] * c8 * sh8) + eta;

    const Extended g = 2 * kernels::Atan(kernels::Exp(eta1)) - kHalfPi;
    const Extended chi = kernels::Asin(kernels::Cos(g) * kernels::Sin(xi1));

    const auto& q = p.LatitudeCoefficients;
    const Extended phi =
        (((chi + q[0] * kernels::Sin(2 * chi)) + q[1] * kernels::Sin(4 * chi)) + q[2] * kernels::Sin(6 * chi)) +
        q[3] * kernels::Sin(8 * chi);
    const Extended lambda = kernels::Atan(kernels::Tan(g) / kernels::Cos(xi1));

    GeodeticPosition position;
    position.Latitude = (phi * 180) / kPi;
    position.Longitude = (lambda * 180) / kPi + p.CentralMeridian;
    return position;
}

} // namespace satrove
