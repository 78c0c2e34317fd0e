#pragma once

#include <cstdint>

#include "RandomGenerator.h"

namespace PlayTest {

// Replays one seed at every reseed, so that each game a mode starts draws
// the same boards.
class FixedSeed : public Lumora::RandomSeedRecorder
{
public:
    explicit FixedSeed(uint32_t seed) : m_uSeed(seed) {}
    bool IsReplaying() const override { return true; }
    uint32_t GetRandSeed() override { return m_uSeed; }
    void SaveRandSeed(uint32_t) override {}
    void SetSeed(uint32_t seed) { m_uSeed = seed; }

private:
    uint32_t m_uSeed;
};

} // namespace PlayTest
