/*
 * Saves and restores an app's registration details through a keyed archive. Three tables pair each
 * archive key with a member pointer, one table per value kind, and encoding and decoding both loop
 * over them. A field added to a table is therefore written and read alike, and a field in no table
 * is not archived.
 */
#include "AppRegisterInfo.h"

namespace {

// Integers archived as "integer" and as "32-bit integer" read and write the
// same here: both are property-list integers.
struct TextField
{
    // The name in the archive, which can differ from the field: appDescription is kept under
    // "description" and appAddedByUser under "added". Changing a key cuts the field off from
    // values archived before.
    const char* key;
    std::optional<std::string> AppRegisterInfo::*field;
};
struct NumberField
{
    const char* key;
    uint32_t AppRegisterInfo::*field;
};
struct FlagField
{
    const char* key;
    bool AppRegisterInfo::*field;
};

const TextField kTexts[] = {
    {"appName", &AppRegisterInfo::appName},
    {"appName4ZhTw", &AppRegisterInfo::appName4ZhTw},
    {"appName4EnUs", &AppRegisterInfo::appName4EnUs},
    {"appID", &AppRegisterInfo::appID},
    {"appIdentifier", &AppRegisterInfo::appIdentifier},
    {"description", &AppRegisterInfo::appDescription},
    {"description4ZhTw", &AppRegisterInfo::appDescription4ZhTw},
    {"description4EnUs", &AppRegisterInfo::appDescription4EnUs},
    {"appurl", &AppRegisterInfo::appInstallUrl},
    {"appiconurl", &AppRegisterInfo::appIconUrl},
    {"appwatermarkurl", &AppRegisterInfo::appWatermarkUrl},
    {"apptypelist", &AppRegisterInfo::appTypeList},
    {"appdevinfo", &AppRegisterInfo::appDevInfo},
};
const NumberField kNumbers[] = {
    {"appInfoVer", &AppRegisterInfo::appInfoVer},
    {"lastUpdateInfoTime", &AppRegisterInfo::lastUpdateInfoTime},
    {"lastUpdateWatermarkTime", &AppRegisterInfo::lastUpdateWatermarkTime},
    {"lastUpdateIconTime", &AppRegisterInfo::lastUpdateIconTime},
    {"appinfoflag", &AppRegisterInfo::appInfoFlag},
    {"appupdateversion", &AppRegisterInfo::appUpdateVersion},
};
const FlagField kFlags[] = {
    {"needUpdateInfo", &AppRegisterInfo::needUpdateInfo},
    {"needUpdateIcon", &AppRegisterInfo::needUpdateIcon},
    {"needUpdateWaterMark", &AppRegisterInfo::needUpdateWatermark},
    {"added", &AppRegisterInfo::appAddedByUser},
    {"appcanshownew", &AppRegisterInfo::appCanShowNew},
    {"isnewapp", &AppRegisterInfo::isNewApp},
};

} // namespace

// The text fields are passed on as optionals, so the coder also receives those that are unset.
void AppRegisterInfo::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    for (const TextField& f : kTexts)
        coder.encodeObject(f.key, this->*f.field);
    for (const NumberField& f : kNumbers)
        coder.encodeInteger(f.key, this->*f.field);
    for (const FlagField& f : kFlags)
        coder.encodeBool(f.key, this->*f.field);
}

// Overwrites every field in the tables, so earlier values do not survive. Missing keys do not stop
// it: the fields get whatever the coder returns, and the result is true in each case.
bool AppRegisterInfo::initWithCoder(SharingKeyedUnarchiver& coder)
{
    for (const TextField& f : kTexts)
        this->*f.field = coder.decodeString(f.key);
    // The cast keeps the low 32 bits, so an archived 4294967297 would become 1.
    for (const NumberField& f : kNumbers)
        this->*f.field = static_cast<uint32_t>(coder.decodeInteger(f.key));
    for (const FlagField& f : kFlags)
        this->*f.field = coder.decodeBool(f.key);
    return true;
}

// Shows just the name and the id, with "(null)" for an unset one: name Demo without an id gives "{
// name:Demo appid:(null)}".
std::string AppRegisterInfo::description() const
{
    return "{ name:" + appName.value_or("(null)") + " appid:" + appID.value_or("(null)") + "}";
}
