#pragma once
// The catalogue of the national plane coordinate systems and the detection of
// a point's system from the zone file proj.txt. A system is a value
// (CatalogueSystem, a PlaneSystem) that its caller holds and converts with;
// there is no current system of the program.

#include "geodesy/PlaneSystem.h"
#include "platform/ShellFolders.h"

#include <optional>
#include <string>
#include <vector>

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

// The systems a user may choose instead of the detection, in the order they
// are offered: the 2000 zones, 1992, UTM zone 34N, the 1965 zones, the 1942
// systems and GUGiK-80. Every one is a name CatalogueSystem knows.
const std::vector<std::string>& ChoosableSystemNames();

// Whether `name` is one of ChoosableSystemNames (exact, case-sensitive).
bool IsChoosableSystem(const std::string& name);

// The name of the catalogue system a zone of proj.txt belongs to: " ETRF89"
// after a "2000/" or "1992" name is dropped, any other name is its own.
std::string CatalogueName(const std::string& zoneName);

// What proj.txt (LocateProjectionFile(installPrefix)) says of one point and
// of one system, read in one pass of the file.
struct ZoneSurvey {
    // The first zone whose box strictly contains the point, as
    // FindCoordinateZone finds it.
    std::optional<ZoneBox> First;
    // The choosable systems (ChoosableSystemNames) other than First's whose
    // boxes contain the point too, each once, in the file's order.
    std::vector<std::string> OtherSystems;
    // The zones of the system asked for (by CatalogueName), in the file's
    // order; an identical box is kept once.
    std::vector<ZoneBox> SystemZones;
};

// Reads proj.txt for the point (x, y) and, unless `systemName` is empty, for
// the zones of that system. A missing file is told to the user as by
// LocateProjectionFile and gives an empty survey; a read failure throws
// IoError.
ZoneSurvey SurveyZones(double x, double y, const std::string& systemName,
                       const std::string& installPrefix = InstallPrefix());

// The catalogue system of that name (a name of proj.txt: " ETRF89" after a
// "2000/" or "1992" name is dropped; any name holding "UTM" is a UTM zone by
// its number); nothing for a name outside the catalogue.
std::optional<PlaneSystem> CatalogueSystem(const std::string& name);

} // namespace satrove
