#pragma once

#include <cstdint>

extern "C" {

// Wall-clock milliseconds (seconds * 1000 + microseconds / 1000); 0 when the
// clock cannot be read. Used for seeds and dates, never for pacing: the wall
// clock may step back.
uint64_t v3oTimerGetUST();

// Milliseconds of a clock that never steps back (since an arbitrary start).
// Frame pacing and elapsed-time measurement use this one.
uint64_t v3oTimerGetMonotonic();

} // extern "C"
