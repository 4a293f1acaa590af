#pragma once
// Plane coordinates of the current system (SelectCoordinateSystem) to
// geodetic latitude and longitude on its ellipsoid, in extended precision.

#include "geodesy/Extended.h"

namespace satrove {

// X northing and Y easting in metres; latitude and longitude in decimal
// degrees. Only meaningful after a successful SelectCoordinateSystem.
void PlaneToGeodetic(Extended x, Extended y, Extended &lat, Extended &lon);

} // namespace satrove
