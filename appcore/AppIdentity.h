#pragma once
// Who this program is: the name and version shown to the user, and the
// internal name and version number compared with the maker's update server.

#include <string>

namespace satrove {

struct TAppIdentity {
    std::string AppName;
    std::string AppVersion;
    std::string AppInternalName;
    double AppInternalVersion;
    // Whole days since 30 December 1899.
    int AppReleaseDate;

    // "Satrove 2021": the name, a blank and the version.
    std::string ProductLine() const { return AppName + " " + AppVersion; }
};

// Fixed for the whole run.
const TAppIdentity& AppIdentity();

// The maker's web address, shown in the about window.
std::string MakerWebAddress();

} // namespace satrove
