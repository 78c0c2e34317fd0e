#include "BridgeFixture.h"

#include "LumoraInterface.h"

using LumoraPlatformTest = BridgeFixture;

namespace {
LoginRet MivoRecord()
{
    LoginRet ret;
    ret.platform = kPlatformMivo;
    ret.open_id = "stored";
    ret.token = {{kTokenMivoAccess, "access", 0}, {kTokenMivoPay, "pay", 0}};
    return ret;
}
} // namespace

TEST_F(LumoraPlatformTest, StoredLoginOfSamePlatformAnswersWithoutAppSwitch)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    VarnholtOAuthStandIn::ScriptNextOutcome(VarnholtOAuthStandIn::Outcome::Failed);
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
    ASSERT_EQ(1u, observer.logins.size());
    EXPECT_EQ(kFlagSuccess, observer.logins[0].flag);
    EXPECT_EQ("stored", observer.logins[0].open_id);
    EXPECT_EQ(2u, observer.logins[0].token.size());
    EXPECT_TRUE(VarnholtOAuthStandIn::LastPermissions().empty());
}

TEST_F(LumoraPlatformTest, OtherPlatformAuthorisesAnew)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
    ASSERT_EQ(1u, observer.logins.size());
    EXPECT_EQ(kFlagTesselNotInstalled, observer.logins[0].flag);
}

TEST_F(LumoraPlatformTest, TokenUpdatesKeepOnlyThePlatformsStoredTypes)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    LumoraPlatform& platform = LumoraPlatform::GetInstance();
    platform.LumoraSetToken("stored", kTokenMivoAccess, "renewed", 30);
    platform.LumoraSetToken("stored", kTokenTesselAccess, "never", 0);
    platform.LumoraSetToken("stored", kTokenTesselRefresh, "not-mivo", 0);
    platform.LumoraSetOpenID("changed");
    LoginRet stored;
    ASSERT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(stored));
    EXPECT_EQ("changed", stored.open_id);
    ASSERT_EQ(2u, stored.token.size());
    EXPECT_EQ("renewed", stored.token[0].value);
    EXPECT_EQ(30, stored.token[0].expiration);

    LoginRet tessel;
    tessel.platform = kPlatformTessel;
    tessel.token = {{kTokenTesselCode, "code", 0}};
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(tessel));
    platform.LumoraSetToken("", kTokenTesselAccess, "access", 0);
    platform.LumoraSetToken("", kTokenTesselRefresh, "long", 0);
    ASSERT_EQ(kPlatformTessel, LumoraAuthRecord::LoadLoginRecord(stored));
    ASSERT_EQ(2u, stored.token.size());
    EXPECT_EQ(kTokenTesselRefresh, stored.token[1].type);
    EXPECT_EQ("long", stored.token[1].value);
}

TEST_F(LumoraPlatformTest, TokenUpdateWithoutRecordWritesNothing)
{
    LumoraPlatform::GetInstance().LumoraSetToken("", kTokenMivoAccess, "x", 0);
    LoginRet stored;
    EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(stored));
}

TEST_F(LumoraPlatformTest, LogoutDeletesRecord)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    EXPECT_EQ(1, LumoraPlatform::GetInstance().LumoraLogout(true));
    LoginRet stored;
    EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(stored));
}

TEST_F(LumoraPlatformTest, WaitingShareCodeIsDeliveredOnlyWithMivoRecord)
{
    LumoraShareCode::Store("CODE");
    LumoraPlatform::GetInstance().LumoraSetObserver(&observer);
    EXPECT_TRUE(observer.wakeups.empty());
    EXPECT_EQ("CODE", LumoraShareCode::Read());

    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    LumoraPlatform::GetInstance().LumoraSetObserver(&observer);
    ASSERT_EQ(1u, observer.wakeups.size());
    EXPECT_EQ("CODE", observer.wakeups[0].open_id);
    EXPECT_EQ("", LumoraShareCode::Read());
}

TEST_F(LumoraPlatformTest, UrlWithNeitherAppIdGoesToMessagingApp)
{
    LumoraInterface::HandleOpenURL("other://x?user_openid=Z");
    ASSERT_EQ(1u, observer.wakeups.size());
    EXPECT_EQ(kPlatformMivo, observer.wakeups[0].platform);
}

TEST_F(LumoraPlatformTest, ChatAppSendsWithMivoRecordReachNothing)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    InstallChat(true, true);
    LumoraPlatform::GetInstance().LumoraSendToVellumWithPhoto(0, "tag", nullptr, 0);
    LumoraPlatform::GetInstance().LumoraSendToVellum(0, "t", "d", "u", "tag", nullptr, 0);
    Pump();
    EXPECT_TRUE(chat.received().empty());
    EXPECT_TRUE(observer.shares.empty());
}
