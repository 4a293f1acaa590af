#pragma once
// The catalogue of the national plane coordinate systems and the detection of
// a point's system from the zone file proj.txt. A system is a value
// (CatalogueSystem) that a conversion is given; the program's current system
// (SelectCoordinateSystem) serves the conversion without one.

#include "geodesy/Extended.h"
#include "platform/ShellFolders.h"

#include <array>
#include <optional>
#include <string>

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

// The program's current system, set by SelectCoordinateSystem.
ProjectionParameters& CurrentProjection();

// Finds the folder holding proj.txt (user data, common data of the
// installation under `installPrefix`, beside the program under "Transf",
// beside the program) and keeps it: a later search of the same folders
// answers it without looking at the disk again. When none holds it the user
// is told and the answer is false.
bool LocateProjectionFile(const std::string& installPrefix = InstallPrefix());

// The folder found by the last LocateProjectionFile (no trailing separator),
// or empty.
std::string ProjectionFolder();

// The zone file found by the last LocateProjectionFile (folder and
// "proj.txt"), or empty when none was found.
std::string ProjectionFilePath();

// A zone of proj.txt: its name and box (X northing, Y easting, metres).
struct ZoneBox {
    std::string Name;
    double XLower = 0;
    double YLower = 0;
    double XUpper = 0;
    double YUpper = 0;
    // Strictly inside: a point on an edge is outside.
    bool Contains(double x, double y) const { return XLower < x && x < XUpper && YLower < y && y < YUpper; }
};

// The first zone of proj.txt (LocateProjectionFile(installPrefix)) whose box
// strictly contains the point, or nothing. The file is read anew on every
// call; a read failure throws IoError. A file starting with a UTF-8
// byte-order mark is read as UTF-8, any other as Windows-1250.
std::optional<ZoneBox> FindCoordinateZone(double x, double y, const std::string& installPrefix = InstallPrefix());

// The name of FindCoordinateZone's zone, or empty.
std::string FindCoordinateSystem(double x, double y, const std::string& installPrefix = InstallPrefix());

// The catalogue system of that name (a name of proj.txt: " ETRF89" after a
// "2000/" or "1992" name is dropped; any name holding "UTM" is a UTM zone by
// its number); nothing for a name outside the catalogue.
std::optional<ProjectionParameters> CatalogueSystem(const std::string& name);

// Makes a catalogue system the current one; false for a name outside the
// catalogue (the current parameters are then reset, not a usable system).
bool SelectCoordinateSystem(const std::string& name);

} // namespace satrove
