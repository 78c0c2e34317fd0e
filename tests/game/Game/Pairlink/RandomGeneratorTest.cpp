/*
 * Pins RandomGenerator to the standard Mersenne Twister by drawing in step with std::mt19937 and
 * reducing each reference draw modulo the bound. The generator is static, so each case calls Init
 * before its first draw. The last case installs a fake seed recorder to check that a seed is
 * stored once and then replayed.
 */
#include "RandomGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using Lumora::RandomGenerator;

TEST(RandomGenerator, IsStandardMt19937AcrossSeveralTwists)
{
    RandomGenerator::Init(5489u);
    // The first draw for this seed is above INT_MAX, so the remainder must be taken unsigned:
    // 3499211612 - 2147483647 = 1351727965.
    EXPECT_EQ(RandomGenerator::Rand(INT_MAX), static_cast<int>(3499211612u % static_cast<unsigned>(INT_MAX)));

    std::mt19937 reference(20261212u);
    RandomGenerator::Init(20261212u);
    // The state holds 624 words, so 2000 draws regenerate it four times.
    for (int i = 0; i < 2000; ++i) {
        const unsigned bound = 1000003u;
        ASSERT_EQ(RandomGenerator::Rand(static_cast<int>(bound)), static_cast<int>(reference() % bound)) << i;
    }
}

TEST(RandomGenerator, BoundsBelowOneGiveZeroAndStillConsume)
{
    std::mt19937 reference(77u);
    RandomGenerator::Init(77u);
    // The closing 10 shows whether the bounds below one used up a draw each: it must get the fifth
    // reference value.
    const int bounds[] = {0, -5, 1, 1, 10};
    for (int bound : bounds) {
        const unsigned expected = bound < 1 ? 0u : reference() % static_cast<unsigned>(bound);
        if (bound < 1)
            reference(); // consumed all the same
        EXPECT_EQ(RandomGenerator::Rand(bound), static_cast<int>(expected)) << bound;
    }
}

TEST(RandomGenerator, SameSeedSameDraws)
{
    std::vector<int> first;
    RandomGenerator::Init(99u);
    for (int i = 0; i < 50; ++i)
        first.push_back(RandomGenerator::Rand(i + 1));
    RandomGenerator::Init(99u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(RandomGenerator::Rand(i + 1), first[static_cast<size_t>(i)]);
}

namespace {

struct FakeRecorder : Lumora::RandomSeedRecorder
{
    bool replaying = false;
    std::vector<uint32_t> stored;
    size_t next = 0;
    bool IsReplaying() const override { return replaying; }
    uint32_t GetRandSeed() override { return next < stored.size() ? stored[next++] : 0u; }
    void SaveRandSeed(uint32_t seed) override { stored.push_back(seed); }
};

} // namespace

TEST(RandomGenerator, InitRecordsClockSeedsAndReplaysThem)
{
    FakeRecorder recorder;
    RandomGenerator::SetSeedRecorder(&recorder);
    RandomGenerator::Init();
    ASSERT_EQ(recorder.stored.size(), 1u);
    const int live = RandomGenerator::Rand(1000000);

    recorder.replaying = true;
    RandomGenerator::Init();
    EXPECT_EQ(RandomGenerator::Rand(1000000), live);
    // No seed left: the replay seeds with 0.
    RandomGenerator::Init();
    std::mt19937 zero(0u);
    EXPECT_EQ(RandomGenerator::Rand(1000000), static_cast<int>(zero() % 1000000u));
    // The static generator outlives this local recorder, so the pointer is withdrawn before the
    // recorder goes out of scope.
    RandomGenerator::SetSeedRecorder(nullptr);
}
