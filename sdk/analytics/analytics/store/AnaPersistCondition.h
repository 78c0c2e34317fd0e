#pragma once

#include "ANAPersistPropRange.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One value compared with a column.
using AnaPersistScalar = std::variant<int64_t, std::string>;

// What a column is matched against: a value (equality), a list of values
// (any of them) or a range. The key "limit" with a number caps the rows.
using AnaPersistConditionValue = std::variant<int64_t, std::string, std::vector<AnaPersistScalar>, ANAPersistPropRange>;

// A condition query: column name to value, applied in this order. Values are
// always bound as statement parameters, never written into the SQL text, and
// only the table's own column names are accepted as keys.
using AnaPersistCondition = std::vector<std::pair<std::string, AnaPersistConditionValue>>;

// A condition query made into SQL text and the values to bind to its
// parameters, in order.
struct AnaPersistQuery
{
    std::string sql;
    std::vector<AnaPersistScalar> binds;
};
