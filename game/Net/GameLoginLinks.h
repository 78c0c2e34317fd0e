#pragma once

#include <cstdint>
#include <string>

namespace CSProto {
struct AccountLoginRes;
struct EnterGameRes;
} // namespace CSProto

// Token slots of the platform bridge.
enum GameTokenSlot
{
    TOKEN_SLOT_CHAT_CODE = 1,     // chat-app authorisation code
    TOKEN_SLOT_CHAT_LONG = 2,     // chat-app long-lived token
    TOKEN_SLOT_ACCESS = 3,        // access token
    TOKEN_SLOT_MESSAGING_PAY = 4, // messaging-app pay token
};

// The bridge's platform that logs in with the chat app; any other is the
// messaging app.
constexpr int GAME_PLATFORM_CHAT_APP = 1;

struct GameToken
{
    std::string value;
    uint32_t expiry = 0; // seconds since the epoch, as the bridge keeps it
};

// What the device tells the server about itself with the login token.
struct GameDeviceFacts
{
    std::string softwareVersion;
    std::string hardware;
    std::string telecomOperator;
    std::string network;
    std::string uuid;
    std::string cpuHardware;
    std::string glRender;
    std::string glVersion;
    float density = 1.0f;
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    uint32_t memory = 0;
};

// Everything the game socket service reaches outside the connection: the
// platform bridge, the device facts, the login page, the login manager's
// retry rule and the data stores that the login fills. The defaults do
// nothing, so that a host supplies only what it has.
class GameLoginLinks
{
public:
    virtual ~GameLoginLinks() = default;

    // Platform bridge.
    virtual int GetPlatform() const { return 0; }
    virtual GameToken GetToken(int /*slot*/) const { return GameToken(); }
    virtual void SetToken(int /*slot*/, const std::string& /*value*/, uint32_t /*expiry*/) {}
    virtual std::string GetOpenId() const { return std::string(); }
    virtual void SetOpenId(const std::string& /*openId*/) {}
    virtual void LogoutPlatform() {}
    virtual uint16_t GetChannelID() const { return 0; }

    // Device and game facts.
    virtual GameDeviceFacts GetDeviceFacts() const { return GameDeviceFacts(); }
    virtual std::string GetGameVersion() const { return std::string(); }
    virtual uint16_t GetLanguage() const { return 0; }
    virtual void AddOutputFileInfo(const std::string& /*key*/, const std::string& /*value*/) {}

    // The login page, when one exists (the first login of a launch).
    virtual bool HasLoginPage() const { return false; }
    virtual bool IsInSplash() const { return false; }
    virtual void SetLoginFailed(int /*result*/, const char* /*text*/) {}
    virtual void SetEnterGameFailed(int /*result*/) {}
    virtual void StartPreloading() {}

    // The login manager's rule for logins without a page: true = try again.
    virtual bool AutoLoginResult(bool /*success*/, bool /*serverResult*/) { return false; }

    // Data stores.
    virtual void SetOnline(bool /*online*/) {}
    virtual bool IsOnline() const { return false; }
    // The accepted login token: shop rating switch and comment awards.
    virtual void OnLoginTokenAccepted(const CSProto::AccountLoginRes& /*reply*/) {}
    // The entered game's records, in the order the stores take them.
    virtual void OnEnterGame(const CSProto::EnterGameRes& /*reply*/) {}
    // Before the held requests go out: own data synchronised, the
    // entered-game event posted.
    virtual void BeforeAuthSuccess() {}
    // A follow-up request that a store sends itself, with its own reply
    // handling (and its own guards): true when a store took it, false to
    // let the service send the zeroed body without slots.
    virtual bool RequestFollowUp(unsigned int /*cmd*/) { return false; }
    // After the follow-up requests: the shared configuration is loaded.
    virtual void AfterFollowUps() {}
};
