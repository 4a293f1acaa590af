#include "platform/Random.h"

#include <chrono>

namespace satrove {
namespace {
std::uint32_t gSeed = 0;

inline void Advance() { gSeed = gSeed * 134775813u + 1u; }
} // namespace

std::uint32_t Random(std::uint32_t n) {
    Advance();
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(gSeed) * n) >> 32);
}

double Random() {
    Advance();
    return static_cast<double>(gSeed) / 4294967296.0;
}

std::uint32_t RandSeed() { return gSeed; }

void SetRandSeed(std::uint32_t seed) { gSeed = seed; }

std::uint32_t Randomize() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    gSeed = static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) >> 32);
    return gSeed;
}

} // namespace satrove
