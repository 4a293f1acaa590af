/*
 * Supplies the program's fixed identity, built once on first use, and the maker's web address,
 * which a setting can override.
 */
#include "appcore/AppIdentity.h"

#include "appcore/AppIni.h"
#include "points/TextFiles.h"

namespace satrove {

namespace {
// 15 December 2020: 44180 days after 30 December 1899.
constexpr int kReleaseDate = 44180;
} // namespace

const TAppIdentity& AppIdentity() {
    static const TAppIdentity identity{"Satrove", "2021", "pikometr1", 2021.0, kReleaseDate};
    return identity;
}

std::string MakerWebAddress() {
    ScopedAppIni ini;
    // Kept in a named local because the trimmed view refers to its characters until the return
    // copies them.
    const std::string stored = ini->ReadString(MakerWebAddressSection, MakerWebAddressKey, "");
    const std::string_view address = TrimBlanks(stored);
    return address.empty() ? std::string(DefaultMakerWebAddress) : std::string(address);
}

} // namespace satrove
