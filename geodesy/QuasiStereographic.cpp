/*
 * Shifts a zone point by the northing of the origin and applies the polynomial correction in
 * place, sharing the powers of the radius between both coordinates.
 */
#include "geodesy/QuasiStereographic.h"

namespace satrove {
namespace {

Extended Power(Extended base, int exponent) {
    Extended result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

} // namespace

void QuasiStereographicToGaussKrueger(const QuasiStereographicSphere& sphere, Extended& xs, Extended& ys) {
    // Copies are needed because xs is overwritten before the series for ys reads the old x.
    const Extended x = xs;
    const Extended y = ys;
    const Extended r = sphere.Radius;
    const Extended r2 = Power(r, 2);
    const Extended r4 = Power(r, 4);
    const Extended r6 = Power(r, 6);
    xs = ((x + sphere.OriginNorthing) - Power(x, 3) / (12 * r2)) + x * Power(y, 2) / (4 * r2);
    ys = y - Power(x, 2) * y / (4 * r2) + Power(y, 3) / (12 * r2) + Power(x, 4) * y / (16 * r4) -
         Power(x, 2) * Power(y, 3) / (8 * r6) + Power(y, 5) / (80 * r4) - Power(x, 6) * y / (64 * r6);
}

} // namespace satrove
