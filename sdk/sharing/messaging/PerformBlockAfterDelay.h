#pragma once

#include <functional>

#include "SdkRunLoop.h"

// Runs `block` once after `delay` seconds of the shared clock, on the run
// loop of the calling thread (the main loop when the caller runs in none).
SdkRunLoop::TimerId performBlockAfterDelay(std::function<void()> block, double delay);
