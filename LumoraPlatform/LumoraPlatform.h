#pragma once
#include "LumoraPlatformObserver.h"
#include "LumoraReportSink.h"

#include <cstdint>
#include <string>

// The platform layer between the game's bridge and the two login interfaces:
// it holds the observer (not owned) and the permission bits.
class LumoraPlatform
{
public:
    static constexpr uint32_t kDefaultPermissions = 0x800084;

    static LumoraPlatform& GetInstance();
    // Forgets the observer and bits (tests build the bridge several times).
    static void ResetInstance();

    LumoraPlatformObserver* GetObserver() const { return m_observer; }
    void LumoraSetObserver(LumoraPlatformObserver* observer);
    void LumoraSetPermission(uint32_t permissions) { m_permissions = permissions; }
    uint32_t Permissions() const { return m_permissions; }

    bool LumoraHasInstalled(int platform) const;
    int LumoraGetLoginRecord(LoginRet& ret) const;
    void LumoraLogin(int platform);
    int LumoraLogout(bool deleteRecord);
    void LumoraSetToken(const char* openId, int type, const char* value, int expiration);
    void LumoraSetOpenID(const char* openId);
    void LumoraSendToVellum(int scene, const char* title, const char* desc, const char* url, const char* mediaTag,
                            const unsigned char* img, int imgLen);
    void LumoraSendToVellumWithPhoto(int scene, const char* mediaTag, const unsigned char* img, int imgLen);
    void LumoraSendToMivo(const char* title, const char* desc, const char* url, const unsigned char* img, int imgLen);
    // The feedback post's ticket (LumoraFeedbackPost::Poll tells how it
    // ended); 0 when nothing was sent.
    unsigned LumoraFeedback(const char* gameWord, const char* text);
    // The distribution channel: "CHANNEL_QUILLON" of the app-info file, empty
    // when absent.
    std::string LumoraGetChannelId() const;
    // The app-info file's "bundleVersion", empty when absent.
    std::string LumoraGetBundleVersion() const;

    // The device facts the reports carry; the host sets them before the
    // bridge starts.
    void LumoraSetDeviceFacts(const LumoraDeviceFacts& facts) { m_deviceFacts = facts; }
    const LumoraDeviceFacts& DeviceFacts() const { return m_deviceFacts; }

    // Usage reports (through LumoraReportSink). The statistics SDK starts
    // once per instance, keyed by the messaging app's id ("Imc" + id) or,
    // without one, the chat app's ("Itessel" + id), with the device facts.
    void LumoraStartStatistics();
    static std::string StatisticsAppKey(const std::string& mivoAppId, const std::string& tesselAppId);
    // Switches the analytics modules.
    void LumoraEnableReport(bool on);
    // The application's life cycle, handed to the report SDKs: the game
    // paused (and may be ended without another word), resumed, or ending.
    void LumoraAppEnterBackground();
    void LumoraAppEnterForeground();
    void LumoraAppWillTerminate();
    // A named event with its body to the analytics SDK, then with the
    // stored login's platform ("loginType") to the statistics SDK.
    void LumoraReportEvent(const std::string& name, const std::string& body, bool direct);

private:
    LumoraPlatform() = default;

    LumoraPlatformObserver* m_observer = nullptr;
    uint32_t m_permissions = 0;
    bool m_statisticsStarted = false;
    LumoraDeviceFacts m_deviceFacts;
};
