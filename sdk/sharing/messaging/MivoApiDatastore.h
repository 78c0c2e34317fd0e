#pragma once

#include "MivoApiAdItem.h"
#include "MivoApiMessage.h"
#include "MivoPluginMetadata.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The host's registration values and the pasteboards it shares with the
// messaging app. One process-wide instance; main thread only.
class MivoApiDatastore
{
public:
    static constexpr const char* kRegisterAppPluginPasteboard = "com.varnholt.mmivo.api.registerAppPlugin";
    static constexpr const char* kAdItemsPasteboard = "com.varnholt.mmivo.api.aditems";
    static constexpr const char* kApiMessagePasteboard = "com.varnholt.mmivo.api.apiMessage";
    static constexpr const char* kApiLargeDataPasteboard = "com.varnholt.mmivo.api.apiLargeData";
    // The messaging app takes large data from the general pasteboard when it
    // opens this scheme.
    static constexpr const char* kGeneralPasteboardProbeUrl = "mmivoopensdkapiV2://";

    // Made at first use.
    static MivoApiDatastore& instance();
    // Forgets the instance and its values (tests).
    static void destroy();

    // Publishes the record on the plug-in registry, replacing a record of the
    // same bundleIdentifier in place, else appending it. -1 for null or when
    // the pasteboard cannot be had; else 0.
    int registerWithMetadata(const MivoPluginMetadata* metadata);
    // Clears the list, then appends each item in order (null leaves it
    // empty). -1 when the pasteboard cannot be had.
    int setAdItemArray(const std::vector<std::shared_ptr<MivoApiAdItem>>* items);
    // Null entries where an entry is no ad item.
    std::optional<std::vector<std::shared_ptr<MivoApiAdItem>>> getAdItemArray();

    // Stores the message; null clears. -1 when the pasteboard cannot be had.
    int setApiMessage(const MivoApiMessage* message);
    std::shared_ptr<MivoApiMessage> getApiMessage();
    void clearApiMessage();

    // Stores the large-data dictionary of a share on the general pasteboard
    // when isMivoSupportApiGeneralPastboard, else on the named one; null
    // clears both. -1 when the pasteboard cannot be had.
    int setApiLargeData(const SharingPlistValue::Dictionary* data);
    std::optional<SharingPlistValue::Dictionary> getApiLargeData();
    std::optional<SharingPlistValue::Dictionary> getApiLargeDataByGeneralPastboard();
    void clearApiLargeData();

    // Whether the messaging app opens kGeneralPasteboardProbeUrl.
    bool isMivoSupportApiGeneralPastboard() const;

    const MivoText& scheme() const { return m_scheme; }
    void setScheme(const MivoText& value) { m_scheme = value; }
    const MivoText& appId() const { return m_appId; }
    void setAppId(const MivoText& value) { m_appId = value; }
    const MivoText& openId() const { return m_openId; }
    void setOpenId(const MivoText& value) { m_openId = value; }
    const MivoText& uin() const { return m_uin; }
    void setUin(const MivoText& value) { m_uin = value; }

private:
    MivoText m_scheme;
    MivoText m_appId;
    MivoText m_openId;
    MivoText m_uin;
};
