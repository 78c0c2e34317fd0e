// What the shell's cases leave in the platform layer's singleton (the
// statistics started once, the device facts, the observer), put back before
// each case as a new process would have it.
#include "CaseResets.h"
#include "LumoraPlatform.h"

namespace {
[[maybe_unused]] const bool kPlatformReset = CaseResets::Add([] { LumoraPlatform::ResetInstance(); });
} // namespace
