#pragma once
#include "LumoraPlatformObserver.h"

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
    void LumoraFeedback(const char* gameWord, const char* text);
    // The distribution channel: "CHANNEL_QUILLON" of the app-info file, empty
    // when absent.
    std::string LumoraGetChannelId() const;

private:
    LumoraPlatform() = default;

    LumoraPlatformObserver* m_observer = nullptr;
    uint32_t m_permissions = 0;
};
