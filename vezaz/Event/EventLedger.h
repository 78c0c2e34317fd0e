#pragma once

#include <cstdint>

namespace Vezaz {

// How many events of each category and type the process made, and how many
// times a receiver acted on one: an event made and never acted on went to
// no listener that answers it, and a receiver's answer to an event never
// made waits in vain. The game's walk reads it (the shell's probe prints
// each type once it was first made and first heard). Counts saturate;
// events outside the ranges below are not counted.
class EventLedger
{
public:
    static constexpr int CATEGORIES = 16;
    static constexpr int TYPES = 128;

    struct Count
    {
        uint32_t posted = 0;
        uint32_t heard = 0;
    };

    static void Posted(int category, int type);
    static void Heard(int category, int type);
    static Count Of(int category, int type);
    // Every count back to zero (tests).
    static void Reset();
};

} // namespace Vezaz
