#pragma once
// Plane coordinates of a national system to geodetic latitude and longitude
// on its ellipsoid, in extended precision.

#include "geodesy/CoordinateSystems.h"
#include "geodesy/Extended.h"

namespace satrove {

// X northing and Y easting in metres of `system` (CatalogueSystem);
// latitude and longitude in decimal degrees.
void PlaneToGeodetic(const ProjectionParameters& system, Extended x, Extended y, Extended& lat, Extended& lon);

// The same in the program's current system; only meaningful after a
// successful SelectCoordinateSystem.
void PlaneToGeodetic(Extended x, Extended y, Extended& lat, Extended& lon);

} // namespace satrove
