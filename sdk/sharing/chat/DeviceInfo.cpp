/*
 * Scans leading digits, one optional dot and further digits from the system version text, then
 * compares the resulting number with fixed thresholds.
 */
#include "DeviceInfo.h"

#include "SharingDevice.h"

#include <locale>
#include <sstream>

double getiOSVersion()
{
    const std::string& text = SharingDevice::systemVersion();
    size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == 0)
        return 0;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
    }
    // Read in the classic locale, rounded as the thresholds' literals are, so
    // "6.9" is not above 6.9.
    std::istringstream in(text.substr(0, end));
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}

bool DeviceInfo::isiOS7plus()
{
    return getiOSVersion() > 6.9;
}

bool DeviceInfo::isiOS6plus()
{
    // The comparison is numeric, so "10.3" passes here although it would sort before "5.9" as
    // text.
    return getiOSVersion() > 5.9;
}

bool DeviceInfo::isiOS5_1plus()
{
    // The threshold is 5.0 itself: "5.0.1" reads as 5.0 and fails, "5.1" passes.
    return getiOSVersion() > 5.0;
}

bool DeviceInfo::isiOS5plus()
{
    return getiOSVersion() > 4.9;
}

bool DeviceInfo::isiOS4_3plus()
{
    return getiOSVersion() > 4.2;
}
