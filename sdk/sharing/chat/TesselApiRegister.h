#pragma once

#include "SharingPasteboard.h"
#include "TesselApiObject.h"

#include <optional>
#include <string>

// Puts the app's registration entry on "tessel_register" (a binary property
// list: app id -> entry), where the chat app reads the app's name, icon,
// bundle identifier, description and launch times.
namespace TesselApiRegister {

// Longest description kept, in UTF-16 units; a longer one is left out.
constexpr size_t kMaxDescription = 1024;
// An icon file larger than this is not read.
constexpr size_t kMaxIconBytes = 1u << 20;

std::string getRegisterPasteboardName();
std::optional<SharingPlistValue::Dictionary> getRegisterDictionary(const SharingPasteboard& board);
// The full path of the app icon file; nothing without an information
// dictionary.
TesselText getIconString();
SharingPlistValue::Dictionary buildAppDictionary(const std::string& appId,
                                                 const SharingPlistValue::Dictionary* oldAppDictionary);
bool registerApp(const TesselText& appId);
bool registerApp(const TesselText& appId, const TesselText& description);

} // namespace TesselApiRegister
