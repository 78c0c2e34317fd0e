#pragma once

#include "SharingKeyedArchive.h"

#include <cstdint>
#include <optional>
#include <string>

// The chat app's registration record of an app, kept in keyed archives. The
// SDK defines it for the chat app and does not use it itself. Fields and
// archive keys are one table (the .cpp), read by both coder directions.
class AppRegisterInfo : public SharingCoding
{
public:
    uint32_t appInfoVer = 0;
    bool needUpdateInfo = false;
    bool needUpdateIcon = false;
    std::optional<std::string> appName;
    std::optional<std::string> appName4ZhTw;
    std::optional<std::string> appName4EnUs;
    std::optional<std::string> appID;
    std::optional<std::string> appIdentifier;
    bool needUpdateWatermark = false;
    bool appAddedByUser = false;
    std::optional<std::string> appDescription;
    std::optional<std::string> appDescription4ZhTw;
    std::optional<std::string> appDescription4EnUs;
    std::optional<std::string> appInstallUrl;
    std::optional<std::string> appIconUrl;
    std::optional<std::string> appWatermarkUrl;
    uint32_t lastUpdateInfoTime = 0;
    uint32_t lastUpdateWatermarkTime = 0;
    uint32_t lastUpdateIconTime = 0;
    std::optional<std::string> appTypeList;
    std::optional<std::string> appDevInfo;
    uint32_t appInfoFlag = 0;
    uint32_t appUpdateVersion = 0;
    bool appCanShowNew = false;
    bool isNewApp = false;

    std::string className() const override { return "AppRegisterInfo"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;
    // "{ name:<appName> appid:<appID>}".
    std::string description() const;
};
