/*
 * Keeps the reset functions in a function-local list, built on first use, so sources can add
 * theirs during static initialisation.
 */
#include "CaseResets.h"

#include <vector>

namespace {
std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

namespace CaseResets {

bool Add(void (*reset)())
{
    Resets().push_back(reset);
    return true;
}

void RunAll()
{
    for (void (*reset)() : Resets())
        reset();
}

} // namespace CaseResets
