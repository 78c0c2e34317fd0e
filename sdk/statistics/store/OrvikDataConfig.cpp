/*
 * Turns one configuration from a report reply into a record after checking every part, and writes
 * a record's version back into a JSON object.
 */
#include "OrvikDataConfig.h"

#include "OrvikLog.h"

#include <nlohmann/json.hpp>

void OrvikDataConfig::encodeWithNoContent(nlohmann::json* object) const
{
    if (object && object->is_object())
        (*object)["v"] = version;
}

bool OrvikDataConfig::decode(const nlohmann::json* object)
{
    if (!object || !object->is_object())
        return false;
    auto c = object->find("c");
    auto v = object->find("v");
    auto m = object->find("m");
    if (c == object->end() || v == object->end() || m == object->end())
        return false;
    if (!c->is_object()) {
        OrvikLog::Write("Not NSDictionary for decoded config content:%s", c->type_name());
        return false;
    }
    if (!v->is_number()) {
        OrvikLog::Write("Not NSDictionary for decoded config version:%s", v->type_name());
        return false;
    }
    if (!m->is_string()) {
        OrvikLog::Write("Not NSDictionary for decoded config md5:%s", m->type_name());
        return false;
    }
    // A version outside 32 bits or below zero is damage, not a version.
    if (v->is_number_float())
        return false;
    // The parser keeps negative integers as signed and others as unsigned, so each kind has its
    // own range test: 4294967295 passes, 4294967296 and -1 are refused.
    if (v->is_number_unsigned() ? v->get<uint64_t>() > UINT32_MAX
                                : (v->get<int64_t>() < 0 || v->get<int64_t>() > int64_t(UINT32_MAX)))
        return false;
    // Assigned only after the last check; type is not in the object and stays as the caller set
    // it.
    md5 = m->get<std::string>();
    content = c->dump();
    version = static_cast<uint32_t>(v->get<uint64_t>());
    return true;
}
