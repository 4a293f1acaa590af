#pragma once
// The random generator. Its exact sequence is part of the program's output:
// for a given seed a generated file is the same, byte for byte, on every run
// and machine.
//
// 32-bit linear congruential generator: every draw first advances
//   seed := seed * 134775813 + 1 (mod 2^32)
// then Random(n) is the upper 32 bits of the 64-bit product seed * n and
// Random() is seed / 2^32.

#include <cstdint>

namespace satrove {

// One generator as a value: a generation run draws from its own, so runs on
// different threads do not disturb one another.
class TRandom {
public:
    explicit TRandom(std::uint32_t seed = 0) : FSeed(seed) {}

    // Uniform integer in 0..n-1 (0 when n is 0).
    std::uint32_t Random(std::uint32_t n) {
        Advance();
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(FSeed) * n) >> 32);
    }
    // Uniform real in [0, 1).
    double Random() {
        Advance();
        return static_cast<double>(FSeed) / 4294967296.0;
    }

    // The state, read before the next draw.
    std::uint32_t Seed() const { return FSeed; }
    void SetSeed(std::uint32_t seed) { FSeed = seed; }
    // Seeds from the high-resolution clock; answers the seed used.
    std::uint32_t Randomize();

private:
    void Advance() { FSeed = FSeed * 134775813u + 1u; }
    std::uint32_t FSeed;
};

// The program's generator, seeded once at start-up (Randomize). The free
// functions below draw from it and set it.
TRandom& ProgramRandom();

inline std::uint32_t Random(std::uint32_t n) { return ProgramRandom().Random(n); }
inline double Random() { return ProgramRandom().Random(); }
inline std::uint32_t RandSeed() { return ProgramRandom().Seed(); }
inline void SetRandSeed(std::uint32_t seed) { ProgramRandom().SetSeed(seed); }
inline std::uint32_t Randomize() { return ProgramRandom().Randomize(); }

} // namespace satrove
