/*
 * Registers the host with the messaging app and exchanges messages with it through URLs.
 * Registration collects the bundle's identity and icons into plugin metadata and puts it, along
 * with the scheme and ids, into MivoApiDatastore, where later calls look them up. sendMessage
 * checks the app, the scheme and the message in turn, then has the message turned into a URL and
 * opened; handleOpenURL goes the other way, from URL to message. A scheme must be in the store
 * before a send, which is refused without one.
 */
#include "MivoApi.h"

#include "DeploySettings.h"
#include "MivoApiDatastore.h"
#include "MivoApiMessageUtil.h"
#include "MivoOpenApiUtility.h"
#include "MivoPluginMetadata.h"
#include "SharingAppInfo.h"
#include "VarnholtLog.h"

#include <fstream>
#include <map>

namespace {

constexpr const char* kLogIllegalMessageType = "parame error: illegal message type";
constexpr const char* kLogNilObject = "param error: nil object";
constexpr const char* kLogIllegalObjectType = "param error: illegal object type";
constexpr const char* kLogIllegalObjectParam = "param error: illegal object param";

// Where the bundle lists its icons, in the order they are asked: two lists,
// then two single names.
constexpr const char* kIconListKeys[] = {"CFBundleIconFiles", "Icon files"};
constexpr const char* kIconNameKeys[] = {"CFBundleIconFile", "Icon file"};

MivoText InfoText(const char* key)
{
    // Only text counts: an entry that is absent or stored as a number gives nothing, and the
    // metadata field stays unset.
    const nlohmann::json value = SharingAppInfo::objectForInfoDictionaryKey(key);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

std::vector<std::string> IconNames()
{
    for (const char* key : kIconListKeys) {
        const nlohmann::json list = SharingAppInfo::objectForInfoDictionaryKey(key);
        std::vector<std::string> names;
        if (list.is_array())
            for (const nlohmann::json& entry : list)
                names.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
        // The first list with entries wins; lists are not merged. A non-text entry was kept as an
        // empty name, so it still makes its list the chosen one, and Icons skips it later.
        if (!names.empty())
            return names;
    }
    for (const char* key : kIconNameKeys) {
        const MivoText name = InfoText(key);
        if (name && !name->empty())
            return {*name};
    }
    return {};
}

// The bytes of the bundle resource "<name>.<type>"; nothing when it is
// missing, empty or larger than an icon may be.
std::optional<SharingBytes> Resource(const std::string& name, const std::string& type)
{
    std::ifstream file(SharingAppInfo::bundlePath() + "/" + name + "." + type, std::ios::binary);
    if (!file)
        return std::nullopt;
    SharingBytes bytes;
    char buffer[16384];
    // The last, shorter block makes read fail but still leaves its bytes in the buffer, which the
    // gcount test picks up. A file of 20000 bytes comes as 16384, then 3616, then 0, which ends
    // the loop.
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
        // Tested after each block, so an oversized file is given up soon after it passes the limit
        // and is not read to its end.
        if (bytes.size() > MivoApi::kMaxIconBytes)
            return std::nullopt;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::map<std::string, SharingBytes> Icons()
{
    std::map<std::string, SharingBytes> icons;
    for (const std::string& entry : IconNames()) {
        // The limit counts icons loaded, so names that were skipped or could not be read do not
        // use it up.
        if (icons.size() >= MivoApi::kMaxIcons)
            break;
        // The name runs to the first dot and the type to the second or the end: "Icon.png" gives
        // "Icon" and "png". An entry without a dot is skipped.
        const size_t dot = entry.find('.');
        if (entry.empty() || dot == std::string::npos)
            continue;
        const size_t secondDot = entry.find('.', dot + 1);
        const std::string name = entry.substr(0, dot);
        const std::string type =
            entry.substr(dot + 1, secondDot == std::string::npos ? std::string::npos : secondDot - dot - 1);
        // The whole entry is the key, so a name listed twice fills one place.
        if (std::optional<SharingBytes> bytes = Resource(name, type))
            icons[entry] = std::move(*bytes);
    }
    // The fallback icon is tried only when none of the listed ones could be loaded; if it fails
    // too, the map stays empty.
    if (icons.empty())
        if (std::optional<SharingBytes> bytes = Resource(MivoApi::kFallbackIconName, MivoApi::kFallbackIconType))
            icons[std::string(MivoApi::kFallbackIconName) + "." + MivoApi::kFallbackIconType] = std::move(*bytes);
    return icons;
}

bool AcceptedObject(const MivoApiObject& object)
{
    // Text, extend and image objects must be of exactly that class, while URL and common content
    // objects may also be of a derived one.
    return object.isMemberOfClass<MivoApiTextObject>() || object.isMemberOfClass<MivoApiExtendObject>() ||
           object.isMemberOfClass<MivoApiImageObject>() || object.isKindOfClass<MivoApiURLObject>() ||
           object.isKindOfClass<MivoApiCommonContentObject>();
}

void Log(const char* line)
{
    // The line goes in as an argument and not as the format, so a percent sign in it is printed as
    // it is.
    MivoApiLog(__FILE__, __LINE__, "%s", line);
}

} // namespace

void MivoApi::registerPluginWithId(const MivoText& scheme)
{
    // Fields the bundle does not supply stay empty and do not stop the registration. The icons are
    // read from disk again on each call.
    MivoPluginMetadata metadata;
    metadata.scheme = scheme;
    metadata.bundleIdentifier = InfoText("CFBundleIdentifier");
    metadata.version = InfoText("CFBundleVersion");
    metadata.displayName = InfoText("CFBundleDisplayName");
    metadata.iconFiles = Icons();
    MivoApiDatastore& store = MivoApiDatastore::instance();
    store.registerWithMetadata(&metadata);
    store.setScheme(scheme);
}

void MivoApi::registerMivoConnectAppId(const MivoText& appId)
{
    MivoApiDatastore::instance().setAppId(appId);
}

void MivoApi::registerMivoConnectOpenId(const MivoText& openId)
{
    MivoApiDatastore::instance().setOpenId(openId);
}

void MivoApi::registerMivoUin(const MivoText& uin)
{
    MivoApiDatastore::instance().setUin(uin);
}

int MivoApi::sendMessage(const MivoApiMessage* message)
{
    // The first failing check decides the result, and the app is checked before the message: a
    // null message with no app installed gives kSendNotInstalled.
    if (!isMivoInstalled())
        return kSendNotInstalled;
    if (!isMivoSupportApi())
        return kSendApiNotSupported;
    const MivoText& scheme = MivoApiDatastore::instance().scheme();
    // The messaging app answers on the registered scheme; without one no
    // answer could reach the host.
    if (!scheme || scheme->empty())
        return kSendNotRegistered;
    // A null message shares the result of an unknown type. The test must come before
    // message->object is read below.
    if (!message || (message->type != kMivoMessageShowAnswer && message->type != kMivoMessageGetAnswer &&
                     message->type != kMivoMessageSend)) {
        Log(kLogIllegalMessageType);
        return kSendIllegalMessageType;
    }
    if (!message->object) {
        Log(kLogNilObject);
        return kSendNoObject;
    }
    if (!AcceptedObject(*message->object)) {
        Log(kLogIllegalObjectType);
        return kSendIllegalObject;
    }
    // A failed conversion returns the same code as an object of the wrong class; only the log line
    // tells them apart.
    const std::optional<std::string> url = MivoApiMessageUtil::URLWithMessage(message);
    if (!url) {
        Log(kLogIllegalObjectParam);
        return kSendIllegalObject;
    }
    // kSendOk means that the URL was opened. It says nothing about what the messaging app did with
    // the message.
    return MivoOpenApiUtility::openURL(url) == MivoOpenApiUtility::kOpened ? kSendOk : kSendNotOpened;
}

// The two unnamed arguments are ignored, so both overloads give the same result for the same URL.
std::shared_ptr<MivoApiMessage> MivoApi::handleOpenURL(const std::optional<std::string>& url, const MivoText&,
                                                       const MivoText&)
{
    return MivoApiMessageUtil::messageWithURL(url);
}

std::shared_ptr<MivoApiMessage> MivoApi::handleOpenURL(const std::optional<std::string>& url)
{
    return handleOpenURL(url, std::nullopt, std::nullopt);
}

bool MivoApi::isMivoInstalled()
{
    return MivoOpenApiUtility::canOpenURL(std::string(kInstalledProbe));
}

bool MivoApi::isMivoSupportApi()
{
    return MivoOpenApiUtility::canOpenURL(std::string(kApiProbe));
}

bool MivoApi::openMivoApp()
{
    // Unlike in sendMessage, a missing scheme does not stop the opening; the prefix is then used
    // alone.
    const MivoText& scheme = MivoApiDatastore::instance().scheme();
    return MivoOpenApiUtility::openURL(kOpenAppPrefix + scheme.value_or("")) == MivoOpenApiUtility::kOpened;
}

std::string MivoApi::getMivoInstallURL()
{
    // The settings are loaded before the lookup, so this works without an earlier call having done
    // it.
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString(kInstallUrlSetting);
}

std::optional<std::vector<std::shared_ptr<MivoApiAdItem>>> MivoApi::getAdItemArray()
{
    return MivoApiDatastore::instance().getAdItemArray();
}
