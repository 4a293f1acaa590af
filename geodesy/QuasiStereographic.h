#pragma once
// The quasi-stereographic zones of the 1965 system (zones 1 to 4) and
// GUGiK-80: their plane is a fixed power series away from the Gauss-Krueger
// plane of a sphere.

#include "points/Extended.h"

namespace satrove {

// The zone's sphere: its radius R and the Gauss-Krueger northing X0 of the
// zone's origin, both in metres.
struct QuasiStereographicSphere {
    Extended Radius = 0;
    Extended OriginNorthing = 0;
};

// Maps an unscaled point of the zone's plane (x northing, y easting, relative
// to the zone's origin) onto the Gauss-Krueger plane of the sphere:
//   xs = ((x + X0) - x^3 / (12 R^2)) + x y^2 / (4 R^2)
//   ys = y - x^2 y / (4 R^2) + y^3 / (12 R^2) + x^4 y / (16 R^4)
//        - x^2 y^3 / (8 R^6) + y^5 / (80 R^4) - x^6 y / (64 R^6)
// summed from left to right with integer powers; the x^2 y^3 term divides by
// the sixth power of R.
void QuasiStereographicToGaussKrueger(const QuasiStereographicSphere& sphere, Extended& xs, Extended& ys);

} // namespace satrove
