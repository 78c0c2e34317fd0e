/*
 * Defines the ids, result codes and structures that the platform layer exchanges with the game
 * through LumoraPlatformObserver.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Platform ids: anything other than these behaves as none.
enum : int
{
    kPlatformNone = 0,
    kPlatformTessel = 1,
    kPlatformMivo = 2,
};

// SDK token types carried in TokenRet::type.
enum : int
{
    kTokenMivoAccess = 1,
    kTokenMivoPay = 2,
    kTokenTesselAccess = 3,
    kTokenTesselCode = 4,
    kTokenTesselRefresh = 5,
};

// Result codes of LoginRet::flag and ShareRet::flag.
enum : int
{
    kFlagSuccess = 0,
    kFlagMivoNoToken = 4096,
    kFlagMivoCancelled = 4097,
    kFlagMivoFailed = 4098,
    kFlagMivoNoNetwork = 4099,
    kFlagMivoNotInstalled = 4100,
    kFlagMivoNotSupported = 4101,
    kFlagTesselNotInstalled = 8192,
    kFlagTesselNotSupported = 8193,
    kFlagTesselRefused = 8194,
    kFlagTesselDenied = 8195,
    kFlagTesselOtherError = 8196,
};

struct TokenRet
{
    int32_t type = 0;
    std::string value;
    int32_t expiration = 0;
};

struct LoginRet
{
    int32_t flag = 0;
    std::string desc;
    // Also decides whether a stored record counts as a login: 0 reads as none.
    int32_t platform = 0;
    std::string open_id;
    std::vector<TokenRet> token;
    // Carried through the record unchanged; nothing here fills them.
    std::string user_id;
    std::string pf;
    std::string pf_key;
};

struct WakeupRet
{
    int32_t flag = 0;
    int32_t platform = 0;
    std::string media_tag_name;
    std::string message_ext;
    // Holds the share code when a stored one is delivered.
    std::string open_id;
};

struct ShareRet
{
    int32_t platform = 0;
    int32_t flag = 0;
    std::string desc;
};

// Implemented by the game's side. LumoraPlatform keeps a bare pointer, so the observer must
// outlive its use there.
class LumoraPlatformObserver
{
public:
    virtual ~LumoraPlatformObserver() = default;
    virtual void OnLoginNotify(LoginRet& ret) = 0;
    virtual void OnShareNotify(ShareRet& ret) = 0;
    virtual void OnWakeupNotify(WakeupRet& ret) = 0;
};
