#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// What the analytics SDK knows about the application, the device and the
// user; every request, event record and crash report copies its fields.
// One instance per process. Fields are read and written from several queues,
// so each accessor takes the model's lock and copies the value whole.
// Strings the host has not set (guid, reserved, apn, contact) are empty.
class AnaModel
{
public:
    static constexpr const char* kSdkId = "varnholt.mmivo.analytics";
    static constexpr const char* kSdkVersion = "1.5.1";
    // Written for a bundle value that is missing.
    static constexpr const char* kNil = "nil";

    static AnaModel& getDefualtAnaModel();
    // Drops the process-wide model so that the next call builds it afresh
    // from the bundle and the device (tests).
    static void destroyDefault();

    AnaModel();

    std::string appId() const;
    void setAppId(const std::string& value);
    std::string appVersion() const;
    void setAppVersion(const std::string& value);
    std::string sdkId() const;
    void setSdkId(const std::string& value);
    std::string sdkVersion() const;
    void setSdkVersion(const std::string& value);
    std::string appVerbuild() const;
    void setAppVerbuild(const std::string& value);
    std::string hardwareOs() const;
    void setHardwareOs(const std::string& value);
    std::string qua() const;
    void setQua(const std::string& value);
    std::string guid() const;
    void setGuid(const std::string& value);
    std::string gatewayIP() const;
    void setGatewayIP(const std::string& value);
    int64_t serverTimeDelta() const;
    void setServerTimeDelta(int64_t value);
    bool gotServerTime() const;
    void setGotServerTime(bool value);
    std::string reserved() const;
    void setReserved(const std::string& value);
    float osVerFloat() const;
    void setOsVerFloat(float value);
    std::string apn() const;
    void setApn(const std::string& value);
    std::string contact() const;
    void setContact(const std::string& value);
    int32_t versionuuid() const;
    void setVersionuuid(int32_t value);

    // The version hash kept on the device under "ana_ver_hash"; 0 when absent.
    int32_t getVersionHash() const;
    // Stores the hash; 0 is not stored.
    void saveVersionHash(int32_t hash) const;

    // The fixed 32-bit string hash behind versionuuid (FNV-1a), the same on
    // every build and run.
    static uint32_t stringHash(const std::string& text);

private:
    mutable std::mutex m_lock;
    std::string m_appId;
    std::string m_appVersion;
    std::string m_sdkId;
    std::string m_sdkVersion;
    std::string m_appVerbuild;
    std::string m_hardwareOs;
    std::string m_qua;
    std::string m_guid;
    std::string m_gatewayIP;
    int64_t m_serverTimeDelta = 0;
    bool m_gotServerTime = false;
    std::string m_reserved;
    float m_osVerFloat = 0.0f;
    std::string m_apn;
    std::string m_contact;
    int32_t m_versionuuid = 0;
};
