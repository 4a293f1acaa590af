#include "generator/MillimetreNoise.h"

#include "geodesy/Extended.h"
#include "platform/Random.h"
#include "points/TGeoTable.h"

#include <cmath>

namespace satrove {

void AddMillimetreNoise(TRandom& rng, double& value) {
    if (value == NoValue)
        return;
    // A double times 100 needs at most 60 bits of mantissa: exact in Extended.
    const Extended scaled = std::fabs(static_cast<Extended>(value)) * 100.0L;
    const Extended fraction = scaled - std::floor(scaled);
    if (fraction >= 0.00001L)
        return;
    const double r = rng.Random();
    // nearbyint rounds a half to the even neighbour.
    const Extended k =
        std::nearbyint(static_cast<Extended>(value) * 1000.0L + (static_cast<Extended>(r) - 0.5L) * 9.9L);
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
