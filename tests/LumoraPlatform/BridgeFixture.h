#pragma once
#include "LinuxPaths.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "MivoApiDatastore.h"
#include "FakeTesselApp.h"
#include "LumoraInterface.h"
#include "RecordingReportSink.h"
#include "SdkRunLoop.h"
#include "SharingPasteboard.h"
#include "SharingUrlDispatcher.h"
#include "TesselApi.h"
#include "VarnholtAppidConvert.h"
#include "FakeMivoApp.h"
#include "FakeMivoSignOnApp.h"
#include "NetworkState.h"
#include "OpenApi.h"

#include <gtest/gtest.h>

#include <vector>

class RecordingObserver : public LumoraPlatformObserver
{
public:
    void OnLoginNotify(LoginRet& ret) override { logins.push_back(ret); }
    void OnShareNotify(ShareRet& ret) override { shares.push_back(ret); }
    void OnWakeupNotify(WakeupRet& ret) override { wakeups.push_back(ret); }

    std::vector<LoginRet> logins;
    std::vector<ShareRet> shares;
    std::vector<WakeupRet> wakeups;
};

// A bridge with no stored login, no apps installed and the observer set. The
// chat app is a fake that tests install; what it opens on the game's chat app
// id reaches the bridge as the game's open-URL callback would hand it over.
class BridgeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reports never leave a test.
        LumoraReportSink::Set(&reports);
        ResetChatApp();
        MivoApiDatastore::destroy();
        OpenApi::Reset();
        FakeMivoSignOnApp::KeepServicesLocal();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraPlatform::ResetInstance();
        LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
        LumoraAuthRecord::DeleteLoginRecord();
        LumoraShareCode::Remove();
        LumoraPlatform::GetInstance().LumoraSetObserver(&observer);
        LumoraPlatform::GetInstance().LumoraSetPermission(LumoraPlatform::kDefaultPermissions);
    }

    void TearDown() override
    {
        LumoraPlatform::ResetInstance();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraAuthRecord::DeleteLoginRecord();
        ResetChatApp();
        OpenApi::Reset();
        MivoApiDatastore::destroy();
        NetworkState::Reset();
        LumoraReportSink::Set(nullptr);
    }

    static void ResetChatApp()
    {
        TesselApi::Reset();
        SharingUrlDispatcher::Reset();
        SdkRunLoop::ResetMain();
        for (const char* name : {"tessel_data", "tessel_file", "tessel_register", "tessel_sdk_infomation"})
            SharingPasteboard::removePasteboardWithName(name);
    }

    // Installs the fake chat app (installed: holds "vellum"; supported: also
    // "tessel") and the game's own scheme.
    void InstallChat(bool installed, bool supported)
    {
        if (installed)
            chat.Install(supported);
        else
            chat.Uninstall();
        SharingUrlDispatcher::SetHandler(LumoraAppIds::Tessel(), [this](const std::string& url) {
            handledByGame.push_back(LumoraInterface::HandleOpenURL(url));
        });
    }

    // Installs the fake messaging app (reading the general pasteboard unless
    // told otherwise) and the game's own messaging scheme.
    void InstallMivo(bool generalPasteboard = true)
    {
        mivo.Install(generalPasteboard);
        SharingUrlDispatcher::SetHandler(std::string(OpenApi::kAppSchemePrefix) + LumoraAppIds::Mivo(),
                                         [this](const std::string& url) {
                                             handledByGame.push_back(LumoraInterface::HandleOpenURL(url));
                                         });
    }

    // The scheme on which the messaging app answers the game's shares: the
    // messaging-app form of the game's app id.
    static std::string MivoShareScheme()
    {
        VarnholtAppidConvert convert;
        convert.InitWithAppId(LumoraAppIds::Mivo());
        return convert.GetMMivoAppId().value_or("");
    }

    // Installs the fake messaging app's share side (installed: holds "mmivo";
    // supportsApi: also "mmivoapi") and the game's share answer scheme.
    void InstallMivoShare(bool installed = true, bool supportsApi = true)
    {
        if (installed)
            share.Install(supportsApi);
        else
            share.Uninstall();
        SharingUrlDispatcher::SetHandler(MivoShareScheme(), [this](const std::string& url) {
            handledByGame.push_back(LumoraInterface::HandleOpenURL(url));
        });
    }

    // Delivers what either app opened, and the answers to that.
    static void Pump()
    {
        for (int i = 0; i < 4; ++i)
            SdkRunLoop::Main().RunDue();
    }

    RecordingObserver observer;
    RecordingReportSink reports;
    FakeTesselApp chat{LumoraAppIds::Tessel()};
    FakeMivoSignOnApp mivo;
    FakeMivoApp share;
    std::vector<bool> handledByGame;
};
