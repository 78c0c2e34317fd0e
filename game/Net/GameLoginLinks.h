#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "InstalledPort.h"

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

class QuietGameLoginLinks;

// Everything the game socket service and the login manager reach outside
// the connection: the platform bridge, the device facts, the login page,
// the login manager's retry rule, the data stores that the login fills and
// what a lost login shows and whom it logs out. A port of the game
// (game/Common/InstalledPort.h): every operation is pure, the game installs
// its answers in its wiring table (game/Game/GamePorts.cpp), and while
// nothing is installed the quiet answers below stand.
class GameLoginLinks : public Lumora::InstalledPort<GameLoginLinks, QuietGameLoginLinks>
{
public:
    virtual ~GameLoginLinks() = default;

    // Platform bridge.
    virtual int GetPlatform() const = 0;
    virtual GameToken GetToken(int slot) const = 0;
    virtual void SetToken(int slot, const std::string& value, uint32_t expiry) = 0;
    virtual std::string GetOpenId() const = 0;
    virtual void SetOpenId(const std::string& openId) = 0;
    virtual void LogoutPlatform() = 0;
    virtual uint16_t GetChannelID() const = 0;

    // Device and game facts.
    virtual GameDeviceFacts GetDeviceFacts() const = 0;
    virtual std::string GetGameVersion() const = 0;
    virtual uint16_t GetLanguage() const = 0;
    virtual void AddOutputFileInfo(const std::string& key, const std::string& value) = 0;

    // The login page, when one exists (the first login of a launch).
    virtual bool HasLoginPage() const = 0;
    virtual bool IsInSplash() const = 0;
    virtual void SetLoginFailed(int result, const char* text) = 0;
    virtual void SetEnterGameFailed(int result) = 0;
    virtual void StartPreloading() = 0;

    // The login manager's rule for logins without a page: true = try again.
    virtual bool AutoLoginResult(bool success, bool serverResult) = 0;

    // Data stores.
    virtual void SetOnline(bool online) = 0;
    virtual bool IsOnline() const = 0;
    // The accepted login token: shop rating switch and comment awards.
    virtual void OnLoginTokenAccepted(const CSProto::AccountLoginRes& reply) = 0;
    // The entered game's records, in the order the stores take them.
    virtual void OnEnterGame(const CSProto::EnterGameRes& reply) = 0;
    // Before the held requests go out: own data synchronised, the
    // entered-game event posted.
    virtual void BeforeAuthSuccess() = 0;
    // A follow-up request that a store sends itself, with its own reply
    // handling (and its own guards): true when a store took it, false to
    // let the service send the zeroed body without slots.
    virtual bool RequestFollowUp(unsigned int cmd) = 0;
    // After the follow-up requests: the shared configuration is loaded.
    virtual void AfterFollowUps() = 0;

    // The login manager: whether a board is being played; the box (title
    // and text ids) whose confirmation logs out after the retries gave up;
    // the online flag cleared with the account service and the platform
    // logged out, before that box is confirmed; the logout itself; a login
    // that succeeded; 0 to bound - 1.
    virtual bool IsInGame() const = 0;
    virtual void ShowReloginFailed(int title, int text) = 0;
    virtual void LogoutButWaitConfirm() = 0;
    virtual void Logout() = 0;
    virtual void LoginSucceeded() = 0;
    virtual int Random(int bound) = 0;
};

// Without the game: no platform, tokens, device facts or page, nothing
// stored, never in a board, nothing retried or shown, and the draw is the C
// library's.
class QuietGameLoginLinks final : public GameLoginLinks
{
public:
    int GetPlatform() const override { return 0; }
    GameToken GetToken(int) const override { return GameToken(); }
    void SetToken(int, const std::string&, uint32_t) override {}
    std::string GetOpenId() const override { return std::string(); }
    void SetOpenId(const std::string&) override {}
    void LogoutPlatform() override {}
    uint16_t GetChannelID() const override { return 0; }
    GameDeviceFacts GetDeviceFacts() const override { return GameDeviceFacts(); }
    std::string GetGameVersion() const override { return std::string(); }
    uint16_t GetLanguage() const override { return 0; }
    void AddOutputFileInfo(const std::string&, const std::string&) override {}
    bool HasLoginPage() const override { return false; }
    bool IsInSplash() const override { return false; }
    void SetLoginFailed(int, const char*) override {}
    void SetEnterGameFailed(int) override {}
    void StartPreloading() override {}
    bool AutoLoginResult(bool, bool) override { return false; }
    void SetOnline(bool) override {}
    bool IsOnline() const override { return false; }
    void OnLoginTokenAccepted(const CSProto::AccountLoginRes&) override {}
    void OnEnterGame(const CSProto::EnterGameRes&) override {}
    void BeforeAuthSuccess() override {}
    bool RequestFollowUp(unsigned int) override { return false; }
    void AfterFollowUps() override {}
    bool IsInGame() const override { return false; }
    void ShowReloginFailed(int, int) override {}
    void LogoutButWaitConfirm() override {}
    void Logout() override {}
    void LoginSucceeded() override {}
    int Random(int bound) override { return bound > 0 ? std::rand() % bound : 0; }
};
