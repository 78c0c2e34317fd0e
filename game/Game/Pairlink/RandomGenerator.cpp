/*
 * Turns one seed into a repeatable stream of numbers. Init fills the state from the seed,
 * GenerateNumbers renews all its words, and NextOutput tempers one word per draw until the index
 * reaches the end and forces the next renewal. State and index are shared by all callers, so a
 * replay gives the same numbers only if the draws also come in the same order.
 */
#include "RandomGenerator.h"

#include "v3oTimer.h"

namespace Lumora {

namespace {

uint32_t s_State[RandomGenerator::STATE_SIZE];
int s_Index = RandomGenerator::STATE_SIZE; // a fresh seed twists before its first draw
RandomSeedRecorder* s_pRecorder = nullptr;

// Seeded with the generator's default seed until Init runs.
struct DefaultSeed
{
    DefaultSeed() { RandomGenerator::Init(5489u); }
} s_DefaultSeed;

} // namespace

void RandomGenerator::Init()
{
    uint32_t seed;
    if (s_pRecorder != nullptr && s_pRecorder->IsReplaying()) {
        // A replayed seed is not saved again.
        seed = s_pRecorder->GetRandSeed();
    } else {
        seed = static_cast<uint32_t>(v3oTimerGetUST());
        if (s_pRecorder != nullptr)
            s_pRecorder->SaveRandSeed(seed);
    }
    Init(seed);
}

void RandomGenerator::Init(uint32_t seed)
{
    s_State[0] = seed;
    for (int i = 1; i < STATE_SIZE; ++i)
        s_State[i] = 1812433253u * (s_State[i - 1] ^ (s_State[i - 1] >> 30)) + static_cast<uint32_t>(i);
    s_Index = STATE_SIZE;
}

void RandomGenerator::GenerateNumbers()
{
    const uint32_t upper = 0x80000000u;
    const uint32_t lower = 0x7fffffffu;
    for (int i = 0; i < STATE_SIZE; ++i) {
        // The words are renewed in place and the indices wrap, so later steps read words already
        // renewed in this pass, as MT19937 requires.
        const uint32_t y = (s_State[i] & upper) | (s_State[(i + 1) % STATE_SIZE] & lower);
        s_State[i] = s_State[(i + 397) % STATE_SIZE] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    s_Index = 0;
}

uint32_t RandomGenerator::NextOutput()
{
    if (s_Index >= STATE_SIZE)
        GenerateNumbers();
    uint32_t y = s_State[s_Index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

int RandomGenerator::Rand(int n)
{
    const uint32_t output = NextOutput();
    if (n < 1)
        return 0;
    return static_cast<int>(output % static_cast<uint32_t>(n));
}

void RandomGenerator::SetSeedRecorder(RandomSeedRecorder* recorder)
{
    s_pRecorder = recorder;
}

RandomSeedRecorder* RandomGenerator::GetSeedRecorder()
{
    return s_pRecorder;
}

} // namespace Lumora
