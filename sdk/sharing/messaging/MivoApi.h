#pragma once

#include "MivoApiAdItem.h"
#include "MivoApiMessage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The layer under MivoApiInterface: registers the host with the messaging
// app, probes for the app, and validates and sends one message as a share
// URL. It keeps no state: the registered values live in MivoApiDatastore.
class MivoApi
{
public:
    // Results of sendMessage, in the order the checks run.
    static constexpr int kSendOk = 0;
    static constexpr int kSendNotInstalled = 1;
    static constexpr int kSendApiNotSupported = 2;
    static constexpr int kSendIllegalMessageType = 3;
    static constexpr int kSendNoObject = 4;
    static constexpr int kSendIllegalObject = 5;
    static constexpr int kSendNotRegistered = 6;
    static constexpr int kSendNotOpened = -1;

    static constexpr const char* kInstalledProbe = "mmivo://";
    static constexpr const char* kApiProbe = "mmivoapi://";
    static constexpr const char* kOpenAppPrefix = "mmivo://sourceScheme=";
    // Deployment setting holding the messaging app's store address.
    static constexpr const char* kInstallUrlSetting = "varnholt.mivoInstallUrl";
    // At most this many icons go with the plug-in record; larger icon files
    // are left out.
    static constexpr size_t kMaxIcons = 2;
    static constexpr size_t kMaxIconBytes = 1u << 20;
    static constexpr const char* kFallbackIconName = "icon";
    static constexpr const char* kFallbackIconType = "png";

    // Publishes the plug-in record for the host's scheme and keeps the
    // scheme as the one the messaging app answers to.
    static void registerPluginWithId(const MivoText& scheme);
    static void registerMivoConnectAppId(const MivoText& appId);
    static void registerMivoConnectOpenId(const MivoText& openId);
    static void registerMivoUin(const MivoText& uin);

    static int sendMessage(const MivoApiMessage* message);

    // The message a URL from the messaging app carries; null for any other
    // URL. The extra values are ignored.
    static std::shared_ptr<MivoApiMessage> handleOpenURL(const std::optional<std::string>& url,
                                                         const MivoText& sourceApplication, const MivoText& annotation);
    static std::shared_ptr<MivoApiMessage> handleOpenURL(const std::optional<std::string>& url);

    static bool isMivoInstalled();
    static bool isMivoSupportApi();
    static bool openMivoApp();
    static std::string getMivoInstallURL();
    static std::optional<std::vector<std::shared_ptr<MivoApiAdItem>>> getAdItemArray();
};
