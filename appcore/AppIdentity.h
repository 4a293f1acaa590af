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

// The maker's web address as built in, with its scheme so that the desktop
// recognises it as a web address.
inline constexpr const char* DefaultMakerWebAddress = "https://www.halvane.pl";
// Where the settings file keeps the maker's web address.
inline constexpr const char* MakerWebAddressSection = "setup";
inline constexpr const char* MakerWebAddressKey = "MakerWebAddress";

// The maker's web address: the setting "MakerWebAddress" of section "setup",
// or the built-in address when the setting is absent or blank. The about
// window links it; the update check asks its host when no update folder is
// set. Read from the settings file at each call.
std::string MakerWebAddress();

} // namespace satrove
