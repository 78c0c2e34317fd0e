#pragma once
#include "LinuxPaths.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "MivoApi.h"
#include "RecordingReportSink.h"
#include "TesselApi.h"
#include "VarnholtOAuth.h"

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

// A bridge with no stored login, no apps installed and the observer set.
class BridgeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reports never leave a test.
        LumoraReportSink::Set(&reports);
        TesselApiStandIn::Reset();
        MivoApiStandIn::Reset();
        VarnholtOAuthStandIn::Reset();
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
        LumoraReportSink::Set(nullptr);
    }

    RecordingObserver observer;
    RecordingReportSink reports;
};
