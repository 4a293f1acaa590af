/*
 * Seeds a generator from the clock and holds the shared one, unlocked between threads.
 */
#include "platform/Random.h"

#include <chrono>

namespace satrove {

std::uint32_t TRandom::Randomize() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Folds the high 32 bits into the low, so both shape the seed.
    FSeed = static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) >> 32);
    return FSeed;
}

TRandom& ProgramRandom() {
    // Built on first use with seed 0.
    static TRandom generator;
    return generator;
}

} // namespace satrove
