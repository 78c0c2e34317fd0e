/*
 * Checks how the platform singleton routes logins, token updates, shares, wakeups and usage
 * reports according to the one stored login record. A test usually saves a record first, calls the
 * platform, and then looks at the observer, the fake apps or the reloaded record. Steps that may
 * involve a fake app need Pump() before the result is read, while failures such as a missing app
 * reach the observer at once. The reporting tests compare the exact lines kept by the fixture's
 * recording sink, so both content and order count.
 */
#include "BridgeFixture.h"

#include "DeploySettings.h"
#include "LumoraInterface.h"
#include "LumoraSdkReportSink.h"
#include "ReportSwitch.h"

using LumoraPlatformTest = BridgeFixture;

namespace {
// Builds a record with two tokens in a fixed order, access at index 0 and pay at index 1; tests
// index into that order. Nothing is stored until the caller saves it.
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
    InstallMivo();
    // If the app were asked, it would answer with a cancellation, so a success flag can come from
    // nowhere but the stored record.
    mivo.ScriptReply({{"user_cancelled", "YES"}});
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
    Pump();
    ASSERT_EQ(1u, observer.logins.size());
    EXPECT_EQ(kFlagSuccess, observer.logins[0].flag);
    EXPECT_EQ("stored", observer.logins[0].open_id);
    EXPECT_EQ(2u, observer.logins[0].token.size());
    EXPECT_TRUE(mivo.received().empty()) << "no app switch";
}

TEST_F(LumoraPlatformTest, OtherPlatformAuthorisesAnew)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
    // No Pump() here: the missing chat app is reported inside the login call itself. The Mivo
    // record does not answer for the other platform.
    ASSERT_EQ(1u, observer.logins.size());
    EXPECT_EQ(kFlagTesselNotInstalled, observer.logins[0].flag);
}

TEST_F(LumoraPlatformTest, TokenUpdatesKeepOnlyThePlatformsStoredTypes)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    LumoraPlatform& platform = LumoraPlatform::GetInstance();
    // The renewed token replaces the access entry in place, giving value "renewed" and expiration
    // 30. The two Tessel tokens that follow do not belong to a Mivo record and are dropped, so the
    // count stays at 2.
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
    // Starts with a code token and then sets two more types. Three entries would be possible, but
    // two remain, the refresh token last.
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
    // Setting the observer is what triggers delivery of a waiting code. Without a login record the
    // code must stay in the store for a later attempt.
    LumoraPlatform::GetInstance().LumoraSetObserver(&observer);
    EXPECT_TRUE(observer.wakeups.empty());
    EXPECT_EQ("CODE", LumoraShareCode::Read());

    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(MivoRecord()));
    LumoraPlatform::GetInstance().LumoraSetObserver(&observer);
    ASSERT_EQ(1u, observer.wakeups.size());
    // The share code travels in the wakeup's open_id field, and Read() no longer gives it
    // afterwards.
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
    // The chat app is installed and supported, so the Mivo record alone accounts for both sends
    // going nowhere. They are dropped silently, without a failed share result.
    InstallChat(true, true);
    LumoraPlatform::GetInstance().LumoraSendToVellumWithPhoto(0, "tag", nullptr, 0);
    LumoraPlatform::GetInstance().LumoraSendToVellum(0, "t", "d", "u", "tag", nullptr, 0);
    Pump();
    EXPECT_TRUE(chat.received().empty());
    EXPECT_TRUE(observer.shares.empty());
}

TEST_F(LumoraPlatformTest, ReportedEventNamesTheStoredLoginType)
{
    const struct
    {
        int platform; // of the stored record; 0 none
        const char* props;
    } cases[] = {
        {kPlatformNone, R"({"evtBody":"tag","loginType":"None"})"},
        {kPlatformMivo, R"({"evtBody":"tag","loginType":"Mivo"})"},
        {kPlatformTessel, R"({"evtBody":"tag","loginType":"Vellum"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        LumoraAuthRecord::DeleteLoginRecord();
        if (c.platform != kPlatformNone) {
            LoginRet record = MivoRecord();
            // The tokens remain Mivo ones; the reported login type follows the record's platform
            // number.
            record.platform = c.platform;
            ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
        }
        reports.calls.clear();
        LumoraPlatform::GetInstance().LumoraReportEvent("tag", "tag", true);
        // The JSON text can be compared as a string because nlohmann::json sorts object keys by
        // default and dump() adds no spaces.
        EXPECT_EQ(reports.calls, (std::vector<std::string>{"action tag direct", std::string("track tag ") + c.props}));
        EXPECT_EQ(reports.lastParams.at("evtBody").text(), "tag");
    }
    reports.calls.clear();
    LumoraPlatform::GetInstance().LumoraReportEvent("later", "body", false);
    EXPECT_EQ(reports.calls.front(), "action later queued");
}

TEST_F(LumoraPlatformTest, StatisticsStartOnceKeyedByTheMessagingAppFirst)
{
    EXPECT_EQ(LumoraPlatform::StatisticsAppKey("m1", "t1"), "Imcm1");
    EXPECT_EQ(LumoraPlatform::StatisticsAppKey("", "t1"), "Itesselt1");
    // The second start must leave no further line, so the list holds a single "start" entry.
    LumoraPlatform::GetInstance().LumoraStartStatistics();
    LumoraPlatform::GetInstance().LumoraStartStatistics();
    EXPECT_EQ(reports.calls, (std::vector<std::string>{"start Imc" + LumoraAppIds::Mivo()}));
}

TEST(LumoraSdkReportSink, SendsOnlyWhileTheDeploymentSaysSo)
{
    EXPECT_FALSE(LumoraSdkReportSink::Enabled()) << "the bundle's report addresses are placeholders";
    DeploySettings::Set(ReportSwitch::kSetting, 1);
    EXPECT_TRUE(LumoraSdkReportSink::Enabled());
    // This test runs without BridgeFixture, so it switches the setting off itself.
    DeploySettings::Set(ReportSwitch::kSetting, 0);
}
