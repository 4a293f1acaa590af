#pragma once
// The geodetic conversion computes in 80-bit extended precision, as its
// reference results were computed; a 64-bit long double would change the
// last digits of every latitude and longitude.

#include <limits>

namespace satrove {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64, "the geodetic conversion needs the 80-bit extended type");

} // namespace satrove
