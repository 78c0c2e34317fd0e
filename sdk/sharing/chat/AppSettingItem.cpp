/*
 * Stores the settings item under four keys and reads them back; a key changed in one method must
 * change in the other.
 */
#include "AppSettingItem.h"

void AppSettingItem::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    coder.encodeObject("appID", appID);
    coder.encodeObject("openID", openID);
    // The cast to signed and back loses nothing, even with the top bit set.
    coder.encodeInt32("flag", static_cast<int32_t>(flag));
    coder.encodeBool("appAddedByUser", appAddedByUser);
}

bool AppSettingItem::initWithCoder(SharingKeyedUnarchiver& coder)
{
    appID = coder.decodeString("appID");
    openID = coder.decodeString("openID");
    flag = static_cast<uint32_t>(coder.decodeInt32("flag"));
    appAddedByUser = coder.decodeBool("appAddedByUser");
    return true;
}
