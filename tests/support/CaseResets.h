#pragma once

// Process-wide state a test program's own code keeps between cases (a
// singleton of the layer under test), put back before each case by the
// test main (support/TestMain.cpp), after the user folder, environment and
// deployment settings. A source of the program adds its reset as it starts:
//
//   [[maybe_unused]] const bool kPlatformReset = CaseResets::Add([] { LumoraPlatform::ResetInstance(); });
namespace CaseResets {

// Runs `reset` before every case from now on, after those added before it.
// Returns true.
bool Add(void (*reset)());
void RunAll();

} // namespace CaseResets
