/*
 * Counts events in one process-wide table indexed by category and type. Posted and Heard check the
 * range before indexing, then raise an atomic counter that stops at its maximum. Of and Reset
 * handle counters one at a time, so counts read while other threads add may not belong to the same
 * moment.
 */
#include "EventLedger.h"

#include <atomic>
#include <limits>

namespace Vezaz {

namespace {

struct Counters
{
    std::atomic<uint32_t> posted{0};
    std::atomic<uint32_t> heard{0};
};

Counters (&Table())[EventLedger::CATEGORIES][EventLedger::TYPES]
{
    // Being local to the function, the table is ready even for an event made during static
    // initialisation.
    static Counters table[EventLedger::CATEGORIES][EventLedger::TYPES];
    return table;
}

bool InRange(int category, int type)
{
    return category >= 0 && category < EventLedger::CATEGORIES && type >= 0 && type < EventLedger::TYPES;
}

void Add(std::atomic<uint32_t>& counter)
{
    // Saturates: a count that wrapped to 0 would read as never made.
    uint32_t now = counter.load(std::memory_order_relaxed);
    // A failed exchange reloads now, so the limit is tested again before each retry.
    while (now != std::numeric_limits<uint32_t>::max() &&
           !counter.compare_exchange_weak(now, now + 1, std::memory_order_relaxed)) {
    }
}

} // namespace

void EventLedger::Posted(int category, int type)
{
    if (InRange(category, type))
        Add(Table()[category][type].posted);
}

void EventLedger::Heard(int category, int type)
{
    if (InRange(category, type))
        Add(Table()[category][type].heard);
}

EventLedger::Count EventLedger::Of(int category, int type)
{
    Count count;
    if (!InRange(category, type))
        return count;
    count.posted = Table()[category][type].posted.load(std::memory_order_relaxed);
    count.heard = Table()[category][type].heard.load(std::memory_order_relaxed);
    return count;
}

void EventLedger::Reset()
{
    for (auto& row : Table())
        for (Counters& counters : row) {
            counters.posted.store(0, std::memory_order_relaxed);
            counters.heard.store(0, std::memory_order_relaxed);
        }
}

} // namespace Vezaz
