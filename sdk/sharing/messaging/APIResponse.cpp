/*
 * Moves a reply into and out of a keyed archive, and converts its JSON to and from the
 * property-list values the archive stores. Writing runs from archivedData through the archiver
 * into encodeWithCoder, reading from unarchive through the unarchiver into initWithCoder, so both
 * sides must agree on keys and value types. The two converters recurse through arrays and
 * dictionaries, and some values come back changed or not at all.
 */
#include "APIResponse.h"

#include <limits>

namespace {

// Both directions use these names, and so do the apps that exchange the archive; renaming one
// loses that field for archives written under the old name.
constexpr const char* kKeyDetailRetCode = "detailRetCode";
constexpr const char* kKeyRetCode = "retCode";
constexpr const char* kKeySeq = "seq";
constexpr const char* kKeyErrorMsg = "errorMsg";
constexpr const char* kKeyJsonResponse = "jsonResponse";
constexpr const char* kKeyMessage = "message";

} // namespace

void APIResponse::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    coder.encodeInt32(kKeyDetailRetCode, detailRetCode);
    coder.encodeInt32(kKeyRetCode, retCode);
    coder.encodeInt32(kKeySeq, seq);
    coder.encodeObject(kKeyErrorMsg, std::optional<std::string>(errorMsg));
    // Null JSON has no property-list form. Its key is still written, holding an absent string
    // instead.
    if (std::optional<SharingPlistValue> json = plistFromJson(jsonResponse))
        coder.encodePropertyList(kKeyJsonResponse, *json);
    else
        coder.encodeObject(kKeyJsonResponse, std::optional<std::string>());
    coder.encodeObject(kKeyMessage, std::optional<std::string>(message));
}

bool APIResponse::initWithCoder(SharingKeyedUnarchiver& coder)
{
    detailRetCode = coder.decodeInt32(kKeyDetailRetCode);
    retCode = coder.decodeInt32(kKeyRetCode);
    seq = coder.decodeInt32(kKeySeq);
    // Absent strings turn into empty ones and absent JSON into null. The result is true whatever
    // was found, so a missing field does not reject the archive.
    errorMsg = coder.decodeString(kKeyErrorMsg).value_or(std::string());
    const std::optional<SharingPlistValue> json = coder.decodePropertyList(kKeyJsonResponse);
    jsonResponse = json ? jsonFromPlist(*json) : nlohmann::json();
    message = coder.decodeString(kKeyMessage).value_or(std::string());
    return true;
}

std::optional<SharingBytes> APIResponse::archivedData() const
{
    return SharingKeyedArchiver::archivedDataWithRootObject(*this);
}

std::optional<APIResponse> APIResponse::unarchive(const SharingBytes& bytes)
{
    // The reply is filled locally and handed out only on success, so a caller does not see a
    // half-read one.
    APIResponse response;
    if (!SharingKeyedUnarchiver::unarchiveRootObject(bytes, response))
        return std::nullopt;
    return response;
}

// Works depth first and drops members without a value: {"a":null,"b":1} becomes {"b":1}, and
// [1,null,2] becomes [1,2], which shifts the positions after the null. A null at the top gives
// nothing.
std::optional<SharingPlistValue> APIResponse::plistFromJson(const nlohmann::json& json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::object: {
        SharingPlistValue::Dictionary out;
        for (auto entry = json.begin(); entry != json.end(); ++entry)
            if (std::optional<SharingPlistValue> value = plistFromJson(entry.value()))
                out[entry.key()] = std::move(*value);
        return std::optional<SharingPlistValue>(std::in_place, std::move(out));
    }
    case nlohmann::json::value_t::array: {
        SharingPlistValue::Array out;
        for (const nlohmann::json& member : json)
            if (std::optional<SharingPlistValue> value = plistFromJson(member))
                out.push_back(std::move(*value));
        return std::optional<SharingPlistValue>(std::in_place, std::move(out));
    }
    case nlohmann::json::value_t::string:
        return SharingPlistValue(json.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return SharingPlistValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return SharingPlistValue(json.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        const uint64_t value = json.get<uint64_t>();
        // Property-list integers are signed 64-bit here, so larger values become reals and may
        // lose their last digits: 9223372036854775807 stays an integer, while 9223372036854775809
        // becomes the real 9223372036854775808.
        if (value > uint64_t(std::numeric_limits<int64_t>::max()))
            return SharingPlistValue(static_cast<double>(value));
        return SharingPlistValue(static_cast<int64_t>(value));
    }
    case nlohmann::json::value_t::number_float:
        return SharingPlistValue(json.get<double>());
    case nlohmann::json::value_t::binary:
        return SharingPlistValue(SharingBytes(json.get_binary().begin(), json.get_binary().end()));
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        break;
    }
    return std::nullopt;
}

nlohmann::json APIResponse::jsonFromPlist(const SharingPlistValue& value)
{
    switch (value.kind()) {
    case SharingPlistValue::Kind::Boolean:
        return *value.asBool();
    case SharingPlistValue::Kind::Integer:
        return *value.asInteger();
    case SharingPlistValue::Kind::Real:
        return *value.asReal();
    case SharingPlistValue::Kind::Date:
        // The date's seconds become a plain number, so converting the result back gives a number
        // and not a date.
        return value.asDate()->seconds;
    case SharingPlistValue::Kind::String:
        return *value.asString();
    case SharingPlistValue::Kind::Data:
        return nlohmann::json::binary(std::vector<uint8_t>(value.asData()->begin(), value.asData()->end()));
    case SharingPlistValue::Kind::Array: {
        // Made an array explicitly: a default JSON value is null, and an empty list would come
        // back as null. The dictionary case does the same with an object.
        nlohmann::json out = nlohmann::json::array();
        for (const SharingPlistValue& member : *value.asArray())
            out.push_back(jsonFromPlist(member));
        return out;
    }
    case SharingPlistValue::Kind::Dictionary: {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& entry : *value.asDictionary())
            out[entry.first] = jsonFromPlist(entry.second);
        return out;
    }
    // A Uid has no JSON counterpart and becomes null. Inside an array that null keeps its place,
    // unlike in the other direction.
    case SharingPlistValue::Kind::Uid:
        break;
    }
    return nlohmann::json();
}
