/*
 * Gives sign-in tests a ready session and a host that records what the session tells it. SetUp
 * resets the process-wide state, points the settings at a loopback server and only then creates
 * the session, so the session starts under the test's clock, network type and configuration. Tests
 * start a sign-in, pump the main loop until the host has an event, and compare the event texts.
 * TearDown destroys the session first and then undoes the shared state.
 */
#pragma once

#include "ConfigManager.h"
#include "DeploySettings.h"
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "NetworkState.h"
#include "SdkClock.h"
#include "SharingAppInfo.h"
#include "SharingUrlDispatcher.h"
#include "StatisticsProbe.h"
#include "TempDir.h"
#include "VarnholtAlertView.h"
#include "VarnholtApplication.h"
#include "VarnholtDataReport.h"
#include "VarnholtLog.h"
#include "VarnholtOAuth.h"
#include "VarnholtWebView.h"
#include "VarnholtWebViewLoadJs.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The host of a session: every callback becomes one event text.
class OAuthHost : public VarnholtSessionDelegate
{
public:
    void varnholtDidLogin() override
    {
        events.push_back("login");
        // Sampled inside the callback, since the window may change afterwards. A missing session
        // or login view also counts as gone.
        windowGoneAtLogin = !session || !session->loginViewKit() || !session->loginViewKit()->window();
    }
    void varnholtDidNotLogin(bool cancelled) override
    {
        events.push_back(cancelled ? "notLogin:YES" : "notLogin:NO");
    }
    void varnholtDidNotNetWork() override { events.push_back("noNetwork"); }
    void varnholtDidLogout() override { events.push_back("logout"); }
    void varnholtDidUpdate(VarnholtOAuth&) override { events.push_back("update"); }
    void varnholtFailedUpdate(int reason) override { events.push_back("failedUpdate:" + std::to_string(reason)); }
    std::optional<bool> varnholtNeedPerformIncrAuth(VarnholtOAuth&, const std::vector<std::string>&) override
    {
        return incrAuthAnswer;
    }
    void sendStoryResponse(const APIResponse& response) override { stories.push_back(response); }

    std::vector<std::string> events;
    std::vector<APIResponse> stories;
    bool windowGoneAtLogin = false;
    std::optional<bool> incrAuthAnswer;
    // Not owned. A test that replaces the session must set this again, or varnholtDidLogin would
    // follow a pointer to the destroyed one.
    VarnholtOAuth* session = nullptr;
};

// A session for app id 42 against the loopback service, on a manual clock,
// with the network up and the application declaring "varnholt42".
class VarnholtOAuthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
        NetworkState::ForceType(NetworkState::kWifi);
        VarnholtApplication::Reset();
        VarnholtWebView::ClearInjectedErrors();
        VarnholtAlertView::Reset();
        SharingUrlDispatcher::Reset();
        VarnholtLog::Reset();
        FreshConfiguration();
        // A failure here returns from this SetUp only, so a derived SetUp has to check
        // HasFatalFailure itself. TearDown still runs then, with session and appWindow null.
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        StatisticsProbe::Reset();
        DeploySettings::Set("varnholt.defaultRedirectURI", "http://www.site.example");
        info.WriteFile("info.json",
                       R"({"CFBundleDisplayName":"Game","CFBundleURLTypes":[{"CFBundleURLSchemes":["varnholt42"]}]})");
        SharingAppInfo::UseInfoFile(info.File("info.json"));
        appWindow = std::make_unique<VarnholtWindow>(VarnholtApplication::screenBounds());
        appWindow->makeKeyAndVisible();
        session = std::make_unique<VarnholtOAuth>("42", &host);
        host.session = session.get();
    }
    void TearDown() override
    {
        session.reset();
        appWindow.reset();
        VarnholtWebViewLoadJs::clear();
        FreshConfiguration();
        SdkRunLoop::ResetMain();
        StatisticsProbe::Reset();
        SdkClock::SetShared(nullptr);
        NetworkState::Reset();
        SharingAppInfo::UseInfoFile("");
        SharingUrlDispatcher::Reset();
        VarnholtWebView::ClearInjectedErrors();
        VarnholtAlertView::Reset();
        DeploySettings::Clear();
    }

    // Pumps the main loop, moving the clock past window slides, until `done`.
    bool PumpWithClock(const std::function<bool()>& done)
    {
        // Each check of the condition moves the clock 0.05 s, so twenty checks make one second.
        // Use it only where the exact time does not matter; expiry tests call PumpMainUntil
        // directly.
        return PumpMainUntil([&] {
            clock->Advance(0.05);
            return done();
        });
    }

    // No stored configuration and no instance: the next session starts the
    // configuration as on a fresh install.
    static void FreshConfiguration()
    {
        ConfigManager::DestroyInstance();
        // An instance is created just to learn the path, then destroyed so that nothing it holds
        // outlives the file. The result is ignored because on a first run there may be no file to
        // remove.
        std::remove(ConfigManager::GetInstance().path().c_str());
        ConfigManager::DestroyInstance();
    }

    static std::string VarnholtLogText()
    {
        std::string all;
        for (const std::string& line : VarnholtLog::Lines())
            all += line + "\n";
        return all;
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(1000.0);
    FakeVarnholtServer server;
    TempDir info;
    std::unique_ptr<VarnholtWindow> appWindow;
    OAuthHost host;
    std::unique_ptr<VarnholtOAuth> session;
};
