#pragma once
// The catalogue of the national plane coordinate systems and the detection of
// a point's system from the zone file proj.txt. A system is a value
// (CatalogueSystem, a PlaneSystem) that its caller holds and converts with;
// there is no current system of the program.

#include "geodesy/PlaneSystem.h"
#include "platform/ShellFolders.h"

#include <optional>
#include <string>

namespace satrove {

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

// The zone file a search of the folders of the installation under
// `installPrefix` finds (as LocateProjectionFile, without telling the user
// when there is none), or empty.
std::string ProjectionFilePath(const std::string& installPrefix);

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
std::optional<PlaneSystem> CatalogueSystem(const std::string& name);

} // namespace satrove
