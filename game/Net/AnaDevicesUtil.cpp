/*
 * Gathers device, network and bundle facts and sends them as one analytics event a while after
 * login. UploadDeviceInfo sets a timer whose callback, doUploadDeviceInfo, takes a snapshot with
 * ReadFacts, lets createAppLaunchEventParam turn it into keyed parameters and hands them to the
 * installed sink or the analytics SDK. Channel, bundle version, screen size and sink share one
 * process-wide record, so the setters must run before the timer fires for their values to count.
 */
#include "AnaDevicesUtil.h"

#include "AnalyticsInterface.h"
#include "NetworkState.h"
#include "SdkRunLoop.h"
#include "v3oFile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

struct BundleInfo
{
    std::string channelId;
    std::string bundleVersion;
    int screenWidth = 0;
    int screenHeight = 0;
    AnaDevicesUtil::ReportSink sink;
};

// Built on the first call and returned by reference, so the setters and readers all work on the
// same record.
BundleInfo& Info()
{
    static BundleInfo info;
    return info;
}

constexpr size_t USER_DIR_SIZE = 4096;

} // namespace

std::string AnaDevicesUtil::model()
{
    struct utsname name;
    if (uname(&name) != 0)
        return std::string();
    return name.machine;
}

int64_t AnaDevicesUtil::getRamSize()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in unsigned 64 bits so that a 32-bit long cannot overflow; the shift
    // by 20 then gives MiB: 2097152 pages of 4096 bytes make 8192.
    return int64_t((uint64_t(pages) * uint64_t(pageSize)) >> 20);
}

double AnaDevicesUtil::getTotalSpace()
{
    char home[USER_DIR_SIZE] = {};
    if (v3oGetUserDirectory(nullptr, home, sizeof(home)) != 0)
        return -1.0;
    struct statvfs fs;
    if (statvfs(home, &fs) != 0)
        return -1.0;
    return double(fs.f_blocks) * double(fs.f_frsize);
}

int64_t AnaDevicesUtil::getRomSize()
{
    // The cast drops the fraction, so 64000000000 bytes give 59. The -1.0 of an unreadable file
    // system also truncates to 0, never to a negative size.
    return int64_t(getTotalSpace() / 1024.0 / 1024.0 / 1024.0);
}

bool AnaDevicesUtil::networkAvaliable()
{
    return NetworkState::CurrentType() != NetworkState::kNone;
}

bool AnaDevicesUtil::activeWWAN()
{
    return networkAvaliable() && NetworkState::CurrentType() == NetworkState::kMobile;
}

bool AnaDevicesUtil::activeWLAN()
{
    // A Wi-Fi link without a local address does not count; getAPN then answers "unknown", because
    // activeWWAN is false as well.
    return networkAvaliable() && NetworkState::CurrentType() == NetworkState::kWifi &&
           !NetworkState::LocalAddress().empty();
}

bool AnaDevicesUtil::is2G()
{
    return activeWWAN() && NetworkState::MobileGeneration() == 2;
}

std::string AnaDevicesUtil::PercentEscape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would shift to a negative index into kHex. The
    // two UTF-8 bytes C3 A9 become "%C3%A9".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string AnaDevicesUtil::getAPN()
{
    if (activeWLAN())
        return "WiFi";
    if (!activeWWAN())
        return "unknown";
    std::string carrier = NetworkState::CarrierName();
    if (carrier.empty())
        carrier = "unkown"; // the text the reports have always carried
    // Escaping turns a ';' inside the carrier name into "%3B", so the only bare semicolon is the
    // separator: "My Tel" on 2G gives "My%20Tel;2G".
    return PercentEscape(carrier) + ";" + (is2G() ? "2G" : "3G");
}

uint64_t AnaDevicesUtil::ParseBssid(const std::string& bssid)
{
    std::string digits;
    for (char c : bssid) {
        if (c != ':')
            digits += c;
    }
    // Sixteen hexadecimal digits fill 64 bits, so longer text is refused before parsing.
    if (digits.empty() || digits.size() > 16)
        return 0;
    char* end = nullptr;
    // strtoull sets errno only on failure, so a value left by an earlier call has to be cleared
    // first.
    errno = 0;
    unsigned long long value = std::strtoull(digits.c_str(), &end, 16);
    // The whole text must be consumed: "01:0A" gives 0x010A, while "01:0G" stops at the G and
    // gives 0.
    if (errno != 0 || end == digits.c_str() || *end != '\0')
        return 0;
    return uint64_t(value);
}

// The machine has no access point information the game may read; the
// report then leaves "A20" out.
uint64_t AnaDevicesUtil::getWifiMacAddress()
{
    return 0;
}

// Linux has no "en0"; the report then leaves "A6" out.
std::string AnaDevicesUtil::localWiFiMac()
{
    return std::string();
}

std::string AnaDevicesUtil::getChannelId()
{
    return Info().channelId;
}

uint16_t AnaDevicesUtil::GetChannelID(const std::string& channel)
{
    if (channel.empty())
        return 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(channel.c_str(), &end, 10);
    // Values outside 16 bits are refused, not wrapped: "70000" and "12a" both give 0, the same
    // answer as for channel "0".
    if (errno != 0 || end == channel.c_str() || value < 0 || value > 0xFFFF)
        return 0;
    return uint16_t(value);
}

AnaDevicesUtil::Facts AnaDevicesUtil::ReadFacts()
{
    Facts facts;
    facts.wifiMac = localWiFiMac();
    facts.model = model();
    facts.romGiB = getRomSize();
    facts.ramMiB = getRamSize();
    // Without both dimensions the optional stays empty and "A17" is left out of the report.
    if (Info().screenWidth > 0 && Info().screenHeight > 0)
        facts.resolution = std::to_string(Info().screenWidth) + "*" + std::to_string(Info().screenHeight);
    facts.apn = getAPN();
    facts.accessPointMac = getWifiMacAddress();
    facts.channelId = Info().channelId;
    facts.bundleVersion = Info().bundleVersion;
    return facts;
}

AnaEventParams AnaDevicesUtil::createAppLaunchEventParam(const Facts& facts, const std::string& openId)
{
    AnaEventParams params;
    if (!facts.wifiMac.empty())
        params["A6"] = facts.wifiMac;
    if (!openId.empty())
        params["A8"] = openId;
    params["A9"] = "Apple";
    if (!facts.model.empty())
        params["A10"] = facts.model;
    // Sizes are written even when 0, unlike the facts around them that are dropped when empty.
    params["A14"] = facts.romGiB;
    params["A15"] = facts.ramMiB;
    if (facts.cpuType)
        params["A16"] = *facts.cpuType;
    if (facts.resolution)
        params["A17"] = *facts.resolution;
    params["A19"] = facts.apn;
    if (facts.accessPointMac != 0) {
        // The longest text is "0x", 16 digits and the terminator, 19 bytes in all.
        char text[24];
        std::snprintf(text, sizeof(text), "0x%" PRIx64, facts.accessPointMac);
        params["A20"] = text;
    }
    if (!facts.channelId.empty())
        params["A23"] = facts.channelId;
    if (!facts.bundleVersion.empty())
        params["A24"] = facts.bundleVersion;
    return params;
}

void AnaDevicesUtil::SetBundleInfo(const std::string& channelId, const std::string& bundleVersion)
{
    Info().channelId = channelId;
    Info().bundleVersion = bundleVersion;
}

void AnaDevicesUtil::SetScreen(int width, int height)
{
    Info().screenWidth = width;
    Info().screenHeight = height;
}

void AnaDevicesUtil::Reset()
{
    // This drops the sink too, so later reports go to the analytics SDK again.
    Info() = BundleInfo();
}

void AnaDevicesUtil::SetReportSink(ReportSink sink)
{
    Info().sink = std::move(sink);
}

void AnaDevicesUtil::UploadDeviceInfo(const std::string& openId)
{
    // The lambda keeps its own copy of openId, since the caller's string may be gone when the
    // timer fires. The facts are read only then, so they describe the network at that moment, not
    // at login.
    SdkRunLoop::Main().AddTimer(UPLOAD_DELAY, false, [openId] { doUploadDeviceInfo(openId); });
}

void AnaDevicesUtil::doUploadDeviceInfo(const std::string& openId)
{
    AnaEventParams params = createAppLaunchEventParam(ReadFacts(), openId);
    if (Info().sink)
        Info().sink(APP_LAUNCH_EVENT, params);
    else
        AnalyticsInterface::onDirectUserAction(APP_LAUNCH_EVENT, true, 0, 0, params);
}
