#include "generator/MillimetreNoise.h"

#include "platform/Random.h"
#include "points/Extended.h"
#include "points/TGeoTable.h"

#include <cmath>

namespace satrove {

namespace {

// Below this magnitude adding and removing kRoundingShift rounds an extended
// value to an integer in the current rounding mode, as nearbyint does, but
// without the library's calls that save and restore the floating-point
// environment (floor and nearbyint cost most of a million points' noise).
constexpr Extended kShiftLimit = 0x1p62L;
constexpr Extended kRoundingShift = 0x1.8p63L;

Extended NearestInteger(Extended v) {
    if (!(std::fabs(v) < kShiftLimit))
        return std::nearbyint(v);
    return (v + kRoundingShift) - kRoundingShift;
}

Extended Floor(Extended v) {
    if (!(std::fabs(v) < kShiftLimit))
        return std::floor(v);
    // The integer found is within one of v, whatever the rounding mode.
    const Extended n = (v + kRoundingShift) - kRoundingShift;
    return n > v ? n - 1 : n;
}

} // namespace

void AddMillimetreNoise(TRandom& rng, double& value) {
    if (value == NoValue)
        return;
    // A double times 100 needs at most 60 bits of mantissa: exact in Extended.
    const Extended scaled = std::fabs(static_cast<Extended>(value)) * 100.0L;
    const Extended fraction = scaled - Floor(scaled);
    if (fraction >= 0.00001L)
        return;
    const double r = rng.Random();
    // Rounded to nearest, a half to the even neighbour.
    const Extended k =
        NearestInteger(static_cast<Extended>(value) * 1000.0L + (static_cast<Extended>(r) - 0.5L) * 9.9L);
    value = static_cast<double>(k) / 1000.0;
}

void AddMillimetreNoiseToTable(TRandom& rng, TGeoTable& table) {
    for (TGeoPointGNSS& point : table.PointList) {
        AddMillimetreNoise(rng, point.x);
        AddMillimetreNoise(rng, point.y);
        AddMillimetreNoise(rng, point.h);
    }
}

} // namespace satrove
