#include "platform/Random.h"

#include <gtest/gtest.h>

using namespace satrove;

// Expected values worked out by hand from seed := seed * 134775813 + 1:
//   seed 0 -> 1 -> 134775814 -> 134775814*134775813+1 mod 2^32 = 3698175007
TEST(Random, SequenceFollowsTheCongruentialRule) {
    TRandom rng(0);
    EXPECT_EQ(rng.Random(100u), 0u); // seed 1: (1*100)>>32
    EXPECT_EQ(rng.Seed(), 1u);
    EXPECT_DOUBLE_EQ(rng.Random(), 134775814.0 / 4294967296.0);
    EXPECT_EQ(rng.Seed(), 134775814u);
    EXPECT_EQ(rng.Random(1000u), static_cast<std::uint32_t>((3698175007ull * 1000ull) >> 32));
    EXPECT_EQ(rng.Seed(), 3698175007u);
}

TEST(Random, IntegerDrawStaysBelowLimit) {
    TRandom rng(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(rng.Random(7u), 7u);
    EXPECT_EQ(rng.Random(0u), 0u);
}

// The program's generator behind the free functions is one more value:
// drawing from another generator leaves it where it was.
TEST(Random, ProgramGeneratorAndRunGeneratorsAreIndependent) {
    SetRandSeed(0);
    TRandom other(0);
    other.Random();
    other.Random();
    EXPECT_EQ(RandSeed(), 0u);
    EXPECT_EQ(Random(100u), 0u);
    EXPECT_EQ(RandSeed(), 1u);
    EXPECT_EQ(&ProgramRandom(), &ProgramRandom());
    EXPECT_EQ(other.Seed(), 134775814u);
}
