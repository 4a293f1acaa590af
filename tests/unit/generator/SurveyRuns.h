#pragma once
// Whole generation runs over small fixtures with fixed seeds, and the
// reading of the records they write, for the tests of the run and of its
// survey day loop.

#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "platform/Random.h"
#include "points/GeoPointGNSS.h"
#include "points/Numbers.h"
#include "points/UserMessages.h"

#include "SurveyEnvironment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace satrove::test {

// "TM08:17:35" as seconds of the day.
inline int SecondsOf(const std::string& field) {
    const std::string t = field.substr(2);
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2));
}

inline std::string Tag(const std::string& record) { return record.substr(0, 2); }

inline std::vector<std::string> RecordsOf(const std::vector<std::string>& lines, const std::string& tag) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (Tag(line) == tag)
            found.push_back(line);
    return found;
}

// The generator's state after `n` draws from `seed`, leaving the program's
// generator as it is.
inline std::uint32_t SeedAfter(std::uint32_t seed, int n) {
    TRandom rng(seed);
    for (int i = 0; i < n; ++i)
        rng.Random();
    return rng.Seed();
}

// Point "1" at (x, y) with height h (NoValue: none).
inline TGeoPointGNSS PointAt(double x, double y, double h) {
    TGeoPointGNSS p;
    p.name = "1";
    p.x = x;
    p.y = y;
    p.h = h;
    return p;
}

// A straight line of points `step` metres apart northwards, heights 100.123.
inline std::vector<std::string> PointLine(int count, double step, const std::string& prefix = "") {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + i * step) +
                        " 7500000.456 100.123 pkt");
    return lines;
}

// A run of the detail list `detail` in the environment, from 15 July 2021,
// on the grid "polska", into "pomiar.raw".
inline GenerationOptions OptionsFor(const SurveyEnvironment& env, const std::string& detail) {
    GenerationOptions o;
    o.DetailPointsFile = detail;
    o.RawFile = env.File("pomiar.raw");
    o.StartDate = EncodeDate(2021, 7, 15);
    o.GridFolder = env.GridsFolder();
    o.GridName = "polska";
    return o;
}

// The run with a generator of its own seeded with `seed`; it tells the
// environment's messages.
inline RunResult RunSeeded(const GenerationOptions& options, std::uint32_t seed) {
    TRandom rng(seed);
    return GenerateRawFile(options, {rng, Messages()});
}

} // namespace satrove::test
