#pragma once

#include <cstdlib>
#include <string>

#include "GameLoginLinks.h"

// A double of what the game socket service and the login manager reach
// outside the connection, installed as the port's answer for its lifetime
// (whatever was installed before comes back afterwards). Each operation
// answers as nothing installed does; a test's double overrides what it
// scripts or records.
class LoginLinksDouble : public GameLoginLinks
{
public:
    LoginLinksDouble() : m_previous(Installed()) { Install(this); }
    ~LoginLinksDouble() override { Install(m_previous); }
    LoginLinksDouble(const LoginLinksDouble&) = delete;
    LoginLinksDouble& operator=(const LoginLinksDouble&) = delete;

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

private:
    GameLoginLinks* m_previous;
};
