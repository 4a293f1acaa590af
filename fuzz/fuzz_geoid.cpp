// The ".gsf" geoid grid reader and the interpolation over what it read.

#include "FuzzInputFile.h"
#include "geodesy/TGeoid.h"
#include "platform/IoError.h"

#include <cmath>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = satrove::fuzz::WriteInputFile("grid.gsf", data, size);
    try {
        const satrove::TGeoid geoid(path);
        if (geoid.Empty())
            return 0;
        if (!(geoid.Bmax > geoid.Bmin) || !(geoid.Lmax > geoid.Lmin) || geoid.Rows <= 0 || geoid.Cols <= 0)
            std::abort();
        // The corners, the middle and a spread of positions across the grid,
        // all derived from the header, and one position outside it.
        const double fractions[] = {0.0, 1e-12, 0.25, 0.5, 0.999999999, 1.0};
        for (double fb : fractions)
            for (double fl : fractions) {
                const double b = geoid.Bmin + (geoid.Bmax - geoid.Bmin) * fb;
                const double l = geoid.Lmin + (geoid.Lmax - geoid.Lmin) * fl;
                if (!geoid.Contains(b, l))
                    continue;
                try {
                    const double n = geoid.GetUndulation(b, l);
                    if (!std::isfinite(n))
                        std::abort();
                } catch (const satrove::GeoidRangeError&) {
                    // a node without value next to the position
                }
            }
        try {
            geoid.GetUndulation(-std::numeric_limits<double>::infinity(), geoid.Lmin);
            std::abort(); // outside the grid there is no undulation
        } catch (const satrove::GeoidRangeError&) {
        }
    } catch (const satrove::IoError&) {
    }
    return 0;
}
