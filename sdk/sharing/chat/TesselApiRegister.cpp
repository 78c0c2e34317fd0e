/*
 * Builds the app's entry from its information dictionary, icon file and clock, and merges it into
 * the dictionary shared on the register pasteboard. registerApp reads the whole dictionary,
 * rebuilds the entry under its own app id and writes everything back, so entries of other apps
 * pass through unchanged. Of the old entry just the first launch time survives.
 */
#include "TesselApiRegister.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "SdkClock.h"
#include "SharingAppInfo.h"
#include "SharingText.h"
#include "TesselApiUtil.h"

#include <cmath>

namespace {

const char* const kRegisterPasteboard = "tessel_register";
const char* const kRegisterContentType = "content";
const char* const kFallbackIcon = "Icon.png";

bool Is2x(const std::string& name)
{
    return name.find("@2x") != std::string::npos;
}

// Nothing is returned when the read fails, which lets the caller try another file.
std::optional<SharingBytes> ReadIcon(const std::string& path)
{
    std::string bytes;
    if (!AtomicFile::Read(path, bytes, TesselApiRegister::kMaxIconBytes))
        return std::nullopt;
    return SharingBytes(bytes.begin(), bytes.end());
}

// Whole seconds since 1970, the fraction cut off, as decimal text.
std::string NowText()
{
    return std::to_string(static_cast<long>(std::floor(SdkClock::SharedNow())));
}

} // namespace

std::string TesselApiRegister::getRegisterPasteboardName()
{
    return kRegisterPasteboard;
}

std::optional<SharingPlistValue::Dictionary> TesselApiRegister::getRegisterDictionary(const SharingPasteboard& board)
{
    const auto plist = TesselApiUtil::propertyListFromData(board.dataForPasteboardType(kRegisterContentType));
    // Data that parses but has something other than a dictionary at its root counts as no
    // registration.
    if (!plist || !plist->asDictionary())
        return std::nullopt;
    return *plist->asDictionary();
}

TesselText TesselApiRegister::getIconString()
{
    if (!SharingAppInfo::HasInfoDictionary())
        return std::nullopt;
    const bool twice = TesselApiUtil::is2xScreen();
    std::string name;
    const nlohmann::json files = SharingAppInfo::objectForInfoDictionaryKey("CFBundleIconFiles");
    std::vector<std::string> names;
    if (files.is_array())
        for (const auto& file : files)
            if (file.is_string())
                names.push_back(file.get<std::string>());
    if (!names.empty()) {
        for (const std::string& candidate : names) {
            if (Is2x(candidate) == twice) {
                name = candidate;
                break;
            }
        }
        if (name.empty())
            name = names.back();
    } else if (!files.is_array()) {
        // The single-file key is consulted when there is no icon list at all; a list without
        // usable strings goes straight to the default name.
        name = SharingAppInfo::StringForKey("CFBundleIconFile");
    }
    if (name.empty()) {
        name = kFallbackIcon;
        if (twice)
            name = "Icon@2x.png";
    }
    // The file may not exist; buildAppDictionary deals with that when it reads it.
    return SharingAppInfo::bundlePath() + "/" + name;
}

SharingPlistValue::Dictionary TesselApiRegister::buildAppDictionary(const std::string& appId,
                                                                    const SharingPlistValue::Dictionary* old)
{
    SharingPlistValue::Dictionary entry;
    std::optional<SharingBytes> icon;
    if (const TesselText path = getIconString()) {
        icon = ReadIcon(*path);
        // An unreadable or too large icon is replaced by the plain default one. If that fails as
        // well, the entry has no "appIcon" and registration goes on.
        if (!icon)
            icon = ReadIcon(LinuxPaths::Join(SharingAppInfo::bundlePath(), kFallbackIcon));
    }
    if (icon)
        entry["appIcon"] = *icon;
    const std::string identifier = SharingAppInfo::StringForKey("CFBundleIdentifier");
    if (!identifier.empty())
        entry["appIdentifier"] = identifier;
    std::string name = SharingAppInfo::StringForKey("CFBundleDisplayName");
    if (name.empty())
        name = SharingAppInfo::StringForKey("CFBundleName");
    if (!name.empty())
        entry["appName"] = name;
    const std::string now = NowText();
    const SharingPlistValue* first = nullptr;
    if (old) {
        auto it = old->find("firstLaunchTime");
        if (it != old->end())
            first = &it->second;
    }
    // An earlier first launch time is copied as it stands, while the other time moves to now on
    // each registration.
    entry["firstLaunchTime"] = first ? *first : SharingPlistValue(now);
    entry["laststLaunchTime"] = now;
    entry["appID"] = appId;
    return entry;
}

bool TesselApiRegister::registerApp(const TesselText& appId)
{
    return registerApp(appId, std::nullopt);
}

bool TesselApiRegister::registerApp(const TesselText& appId, const TesselText& description)
{
    if (!appId)
        return false;
    auto board = SharingPasteboard::pasteboardWithName(kRegisterPasteboard, true);
    if (!board)
        return false;
    board->setPersistent(true);
    // Absent or unreadable data starts an empty dictionary instead of failing the registration.
    SharingPlistValue::Dictionary all = getRegisterDictionary(*board).value_or(SharingPlistValue::Dictionary{});
    const SharingPlistValue* old = nullptr;
    auto it = all.find(*appId);
    // An old value that is not a dictionary is ignored and later overwritten.
    if (it != all.end() && it->second.asDictionary())
        old = &it->second;
    SharingPlistValue::Dictionary entry = buildAppDictionary(*appId, old ? old->asDictionary() : nullptr);
    if (description) {
        // A character outside the basic plane counts as two units: 512 emoji of one code point
        // each fit, 513 make 1026 and are left out. The registration itself still succeeds.
        const size_t length = SharingText::Utf16Length(*description);
        if (length >= 1 && length <= kMaxDescription)
            entry["appDescriptionSDK"] = *description;
    }
    // Replaces the old entry, so a description from an earlier call is dropped unless given again.
    // It must follow buildAppDictionary, since `old` points into this dictionary.
    all[*appId] = SharingPlistValue(std::move(entry));
    const auto bytes = TesselApiUtil::dataFromPropertyList(SharingPlistValue(all));
    return bytes && board->setData(*bytes, kRegisterContentType);
}
