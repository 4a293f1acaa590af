#pragma once
// A national plane coordinate system (a row of the catalogue in
// CoordinateSystems.h) as a value: its parameters and the conversion of its
// plane coordinates to geodetic latitude and longitude on its ellipsoid, in
// extended precision.

#include "points/Extended.h"

#include <array>

namespace satrove {

// The parameters of one system. Every value is 0 and the flag false in a
// record that names no system.
struct ProjectionParameters {
    Extended CentralMeridian = 0;    // degrees
    Extended ScaleFactor = 0;        // on the central meridian (quasi-stereographic zones: the zone's scale)
    Extended FalseEasting = 0;       // metres, subtracted from Y
    Extended FalseNorthing = 0;      // metres, subtracted from X
    bool QuasiStereographic = false; // plane first mapped onto the Gauss-Krueger plane of a sphere
    Extended SphereRadius = 0;       // metres (quasi-stereographic zones only)
    Extended OriginNorthing = 0;     // Gauss-Krueger northing of the zone's origin (quasi-stereographic only)
    Extended RectifyingRadius = 0;   // meridian arc length per radian
    std::array<Extended, 4> InverseCoefficients{};  // normalised plane to conformal sphere (negative)
    std::array<Extended, 4> LatitudeCoefficients{}; // conformal to geodetic latitude
};

// Latitude and longitude in decimal degrees.
struct GeodeticPosition {
    Extended Latitude = 0;
    Extended Longitude = 0;
};

class PlaneSystem {
public:
    // A system of these parameters. Parameters that name no system (all 0)
    // give a value that can be held but converts nothing into numbers.
    explicit PlaneSystem(const ProjectionParameters& parameters) : FParameters(parameters) {}

    const ProjectionParameters& Parameters() const { return FParameters; }

    // Plane to geodetic: X northing and Y easting in metres of this system
    // to latitude and longitude on its ellipsoid. The transverse Mercator
    // inverse by Krueger's series in the hyperbolic form; a quasi-stereographic
    // zone's plane goes first onto the Gauss-Krueger plane of its sphere.
    // Points far outside the system still give numbers; the longitude
    // difference stays below 90 degrees.
    GeodeticPosition Reverse(Extended x, Extended y) const;

private:
    ProjectionParameters FParameters;
};

} // namespace satrove
