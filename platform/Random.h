#pragma once
// The process-wide random generator. Its exact sequence is part of the
// program's output: for a given seed a generated file is the same, byte for
// byte, on every run and machine.
//
// 32-bit linear congruential generator: every draw first advances
//   seed := seed * 134775813 + 1 (mod 2^32)
// then Random(n) is the upper 32 bits of the 64-bit product seed * n and
// Random() is seed / 2^32.

#include <cstdint>

namespace satrove {

// Uniform integer in 0..n-1 (0 when n is 0).
std::uint32_t Random(std::uint32_t n);

// Uniform real in [0, 1).
double Random();

// The generator's state, read before the next draw.
std::uint32_t RandSeed();
void SetRandSeed(std::uint32_t seed);

// Seeds the generator from the high-resolution clock; answers the seed used.
std::uint32_t Randomize();

} // namespace satrove
