#pragma once

#include "SharingPlistValue.h"
#include "TesselApiObject.h"

#include <optional>
#include <string>

// URLs of both apps, their tests and opening (through the platform's URL
// dispatcher), property lists to bytes and back, and the API version that the
// chat app announces. An absent app id gives no URL.
namespace TesselApiUtil {

// "vellum://app/<app id>/", the chat app's route base.
TesselText getTesselUrl(const TesselText& appId);
// The route base followed directly by the path when the path is non-empty.
TesselText getTesselUrl(const TesselText& appId, const TesselText& extraUrl);
// "<app id>://".
TesselText getAppUrl(const TesselText& appId);
// Whether the URL's whole text begins with "<app id>://" (case-sensitive).
bool isAppOpenUrl(const std::string& url, const TesselText& appId);
bool isAppInstalled(const TesselText& appId);
bool launchApp(const TesselText& appId);
// "<app id>://platformId=tessel".
TesselText getAppUrlWithPlatformId(const TesselText& appId);
// Whether "tessel://" can be opened.
bool isTesselAppSupportApi();
// "version" of the dictionary the chat app leaves on "tessel_sdk_infomation".
TesselText internal_getSDKVersion();
// internal_getSDKVersion, else "1.0" when the API is supported, else "".
std::string getSDKVersion();
bool is2xScreen();

std::optional<SharingPlistValue> propertyListFromData(const std::optional<SharingBytes>& data);
std::optional<SharingBytes> dataFromPropertyList(const std::optional<SharingPlistValue>& plist);

// Escapes a whole URL: letters, digits and ";/?:@=&$-_.+!*'(),%" stay.
std::string stringByEscapingForURLArgumentOnly(const std::string& text);
// Text whose bytes were written as "\xHH": '+' to space, "\x" to '%', then
// percent-decoded as UTF-8; nothing when that fails.
TesselText stringByEncodeByJsonAndUrlEncode(const std::string& text);

} // namespace TesselApiUtil
