#pragma once

#include "SharingKeyedArchive.h"

#include <cstdint>
#include <optional>
#include <string>

// The chat app's per-app settings item, kept in keyed archives. The SDK
// defines it for the chat app and does not use it itself.
class AppSettingItem : public SharingCoding
{
public:
    std::optional<std::string> appID;
    std::optional<std::string> openID;
    uint32_t flag = 0;
    bool appAddedByUser = false;

    std::string className() const override { return "AppSettingItem"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;
};
