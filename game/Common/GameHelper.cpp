/*
 * Picks avatar URLs, loads a file into a caller's buffer and looks up display texts. No state is
 * kept here: the device and the language table are asked again on each call, so a result can
 * change with the network or the language.
 */
#include "GameHelper.h"

#include <cstdint>

#include "DeviceQueries.h"
#include "FileStream.h"
#include "NPGUILanguage.h"
#include "NPStringUtil.h"

namespace Lumora {

std::string GetUrl(const std::string& base, bool big, bool hd)
{
    if (hd)
        return base + "/HD";
    const DeviceQueries& device = DeviceQueries::Get();
    const bool onWifi = device.IsOnWifi();
    if (device.LoginPlatform() == PLATFORM_TESSEL) {
        if (big)
            return base + "/0";
        return base + (onWifi ? "/132" : "/64");
    }
    if (big)
        return base + "/140";
    return base + (onWifi ? "/100" : "/40");
}

bool LoadImgSrcData(const std::string& path, char* buffer, int capacity, int& size)
{
    size = 0;
    Vezaz::FileStream file;
    if (!file.Open(path, "r"))
        return false;
    const size_t bytes = file.GetSize();
    // A size beyond int is reported as INT32_MAX. It is set before the capacity check, so a caller
    // refused for a small buffer still learns the file's size.
    size = bytes > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(bytes);
    // Equality is refused too: a 100-byte file needs a capacity of 101, though the spare byte is
    // not written here.
    if (buffer == nullptr || capacity <= 0 || bytes >= static_cast<size_t>(capacity))
        return false;
    return bytes == 0 || file.Read(buffer, bytes);
}

std::string GetTranslation(unsigned long id, unsigned long group)
{
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    // The table's numeric keys are 32 bits: a wider id or group names no row.
    if (table == nullptr || id > UINT32_MAX || group > (UINT32_MAX >> 16))
        return std::string();
    return NPStringUtil::UnicodeToUTF8(table->GetText(static_cast<uint32_t>(id), static_cast<uint32_t>(group)));
}

std::string GetTranslation(const std::string& key)
{
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    return table != nullptr ? NPStringUtil::UnicodeToUTF8(table->GetText(key)) : std::string();
}

} // namespace Lumora
