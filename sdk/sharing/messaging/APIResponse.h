#pragma once

#include <any>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "SharingKeyedArchive.h"

// The reply object of the open API: what every REST call, the story share
// and a share result from another app hand to the host. Other apps send it
// as a keyed archive of class "APIResponse"; the user data never travels.
class APIResponse : public SharingCoding
{
public:
    // 0 when the call went through and the reply was a non-empty JSON object.
    int retCode = 0;
    // The SDK's detailed code; after `apiResponseConvert` the mapped "ret".
    int detailRetCode = 0;
    int seq = 0;
    std::string errorMsg;
    // Null when the reply carried no JSON.
    nlohmann::json jsonResponse;
    // The reply body as text.
    std::string message;
    // The call's user data; never archived.
    std::any userData;

    std::string className() const override { return "APIResponse"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;

    // The archive bytes; nothing when the archiver fails.
    std::optional<SharingBytes> archivedData() const;
    // A fresh reply from archive bytes; nothing when they hold no reply.
    static std::optional<APIResponse> unarchive(const SharingBytes& bytes);

    // JSON as the platform's property-list values and back. JSON null has
    // no property-list form: such entries are left out.
    static std::optional<SharingPlistValue> plistFromJson(const nlohmann::json& json);
    static nlohmann::json jsonFromPlist(const SharingPlistValue& value);
};
