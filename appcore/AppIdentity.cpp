#include "appcore/AppIdentity.h"

namespace satrove {

namespace {
// 15 December 2020: 44180 days after 30 December 1899.
constexpr int kReleaseDate = 44180;
} // namespace

const TAppIdentity& AppIdentity() {
    static const TAppIdentity identity{"Satrove", "2021", "pikometr1", 2021.0, kReleaseDate};
    return identity;
}

// Written with its scheme so that the desktop recognises it as a web address.
std::string MakerWebAddress() { return "https://www.halvane.pl"; }

} // namespace satrove
