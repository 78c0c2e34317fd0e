#pragma once

#include <cstdint>
#include <optional>

// A range of a numeric column in a condition query; both bounds inclusive,
// either may be absent (not both).
struct ANAPersistPropRange
{
    std::optional<int64_t> mix; // lower bound
    std::optional<int64_t> max; // upper bound
};
