#pragma once

#include "GameLoginLinks.h"

namespace Lumora {

class LoginRoadPage;

// The game's answers to the game socket service and the login manager
// (installed in the game's wiring table): tokens and open id from the
// platform bridge, device facts from the system information, the game
// version, the login road's page, the login manager's retry rule, the
// stores that the login fills in the order the game expects, and the box
// and the logout of a login lost for good. Each is looked up when asked.
class LumoraLoginLinks final : public GameLoginLinks
{
public:
    // The save-file integer that a crash leaves at 1 until the next login.
    static constexpr const char* SAVE_KEY_CRASHED = "isCrashed";
    // A login-token answer normally carries two comment awards.
    static constexpr int COMMENT_AWARDS = 2;

    // The login road's page; null without one.
    static LoginRoadPage* GetPage();

    int GetPlatform() const override;
    GameToken GetToken(int slot) const override;
    void SetToken(int slot, const std::string& value, uint32_t expiry) override;
    std::string GetOpenId() const override;
    void SetOpenId(const std::string& openId) override;
    void LogoutPlatform() override;
    uint16_t GetChannelID() const override;

    GameDeviceFacts GetDeviceFacts() const override;
    std::string GetGameVersion() const override;
    uint16_t GetLanguage() const override;
    void AddOutputFileInfo(const std::string& key, const std::string& value) override;

    bool HasLoginPage() const override { return GetPage() != nullptr; }
    bool IsInSplash() const override;
    void SetLoginFailed(int result, const char* text) override;
    void SetEnterGameFailed(int result) override;
    void StartPreloading() override;

    bool AutoLoginResult(bool success, bool serverResult) override;

    void SetOnline(bool online) override;
    bool IsOnline() const override;
    void OnLoginTokenAccepted(const CSProto::AccountLoginRes& reply) override;
    void OnEnterGame(const CSProto::EnterGameRes& reply) override;
    void BeforeAuthSuccess() override;
    // The mailbox's lists (182, 138, 168), the notices (184) and the share
    // status (198) are asked by their stores.
    bool RequestFollowUp(unsigned int cmd) override;
    void AfterFollowUps() override;

    bool IsInGame() const override;
    void ShowReloginFailed(int title, int text) override;
    void LogoutButWaitConfirm() override;
    void Logout() override;
    void LoginSucceeded() override;
    int Random(int bound) override;
};

} // namespace Lumora
