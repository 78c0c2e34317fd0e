#pragma once

#include <cstdint>

namespace Lumora {

// Where the seeds of the random source are recorded and replayed (the save
// file's replay recorder). Without one, Init seeds from the clock and
// records nothing.
class RandomSeedRecorder
{
public:
    virtual ~RandomSeedRecorder() = default;
    virtual bool IsReplaying() const = 0;
    // The stored seeds in the order they were saved, 0 when none is left.
    virtual uint32_t GetRandSeed() = 0;
    virtual void SaveRandSeed(uint32_t seed) = 0;
};

// The one seeded random source of game logic: MT19937 with its standard
// seeding rule and tempering. Board generation, reshuffles, random removals
// and the rules' random choices all draw from it. Main thread only.
class RandomGenerator
{
public:
    static constexpr int STATE_SIZE = 624;

    // Seeds from the recorder when it is replaying, else from the low 32 bits
    // of the millisecond clock (and records that seed). The frame driver
    // calls it at start-up; each mode calls it at the start of every game.
    static void Init();
    // Seeds with a given value (a recording, or a test).
    static void Init(uint32_t seed);

    // The MT19937 twist of all 624 words.
    static void GenerateNumbers();

    // The next output modulo n: 0 to n-1; 0 for n below 1, which still
    // consumes an output.
    static int Rand(int n);

    // The recorder is not owned; null to detach.
    static void SetSeedRecorder(RandomSeedRecorder* recorder);
    static RandomSeedRecorder* GetSeedRecorder();

private:
    static uint32_t NextOutput();
};

} // namespace Lumora
