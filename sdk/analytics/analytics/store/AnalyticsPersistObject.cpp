/*
 * Base behaviour for records without a payload: encoding yields none, decoding accepts anything.
 */
#include "AnalyticsPersistObject.h"

std::optional<std::vector<char>> AnalyticsPersistObject::encodeData() const
{
    return std::nullopt;
}

bool AnalyticsPersistObject::setEncodeData(const std::vector<char>&)
{
    return true;
}
