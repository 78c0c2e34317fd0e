/*
 * Follows KestrelPlatformUtil from a login request to the state it leaves: platform, open id,
 * token slots, stored login record and the platform still awaited. A recording login flow at one
 * end keeps what the util reports, while scripted apps and direct observer calls supply the
 * answers at the other. Messaging logins need Pump() before their result is there; the chat app's
 * answer is handed in with HandleOpenURL(). A wait still open when KillWaitProcess() runs becomes
 * a failure.
 */
#include "AnaDevicesUtil.h"
#include "BridgeFixture.h"
#include "DeploySettings.h"
#include "KestrelLoginFlow.h"
#include "KestrelPlatformUtil.h"
#include "LumoraInterface.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"

using namespace Lumora;

namespace {
// Stores a copy of each result, so a case can check how many arrived as well as what they held.
class RecordingFlow : public KestrelLoginFlow
{
public:
    void PlatformLoginSuccess(LoginRet& ret) override
    {
        successes.push_back(ret);
        // Read inside the callback on purpose: it shows that the token slots are filled before the
        // flow is told, which a flow that uses its token at once depends on.
        accessAtSuccess = KestrelPlatformUtil::GetIns()->GetTokenValue(kTokenSlotAccess);
    }
    void PlatformLoginFailed(LoginRet& ret) override { failures.push_back(ret); }
    void PlatformWakeup(WakeupRet& ret) override { wakeups.push_back(ret); }
    void PlatformShareSucceeded() override { ++sharesSucceeded; }

    std::vector<LoginRet> successes;
    std::vector<LoginRet> failures;
    std::vector<WakeupRet> wakeups;
    int sharesSucceeded = 0;
    std::string accessAtSuccess;
};

class KestrelPlatformUtilTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        KestrelPlatformUtil::DestroyIns();
        util = KestrelPlatformUtil::GetIns();
        util->InitPlatform();
        KestrelLoginFlow::Install(&flow);
    }

    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        KestrelLoginFlow::Install(nullptr);
        KestrelPlatformUtil::DestroyIns();
        BridgeFixture::TearDown();
    }

    KestrelPlatformUtil* util = nullptr;
    RecordingFlow flow;
};
} // namespace

TEST_F(KestrelPlatformUtilTest, StoredMessagingRecordLogsInWithoutAppSwitch)
{
    LoginRet record;
    record.platform = kPlatformMivo;
    record.open_id = "stored";
    record.token = {{kTokenMivoAccess, "access", 0}, {kTokenMivoPay, "pay", 0}};
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
    InstallMivo();
    // A trap: had the util switched to the app in spite of the record, this cancelled reply would
    // make the login fail and leave successes empty.
    mivo.ScriptReply({{"user_cancelled", "YES"}});

    util->LoginPlatform(kPlatformMivo);
    Pump();
    ASSERT_EQ(1u, flow.successes.size());
    EXPECT_TRUE(mivo.received().empty()) << "no app switch";
    EXPECT_EQ(kPlatformMivo, util->GetPlatform());
    EXPECT_EQ("stored", util->GetOpenId());
    EXPECT_EQ("access", flow.accessAtSuccess);
    EXPECT_EQ("pay", util->GetTokenValue(kTokenSlotMivoPay));
    EXPECT_EQ(0, util->GetObserver().AwaitedPlatform());
    LoginRet after;
    ASSERT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(after));
    // Logging in from the record must not cut it down: the pay token is still stored beside the
    // access token.
    EXPECT_EQ(2u, after.token.size());
}

TEST_F(KestrelPlatformUtilTest, ChatAppCodeFillsSlotOneAndIsStoredOnce)
{
    InstallChat(true, true);
    util->LoginPlatform(kPlatformTessel);
    EXPECT_EQ(kPlatformTessel, util->GetObserver().AwaitedPlatform());
    // No Pump() is needed here: the URL is handled within the call, and the code X from its query
    // is in its slot when the call returns.
    LumoraInterface::HandleOpenURL(LumoraAppIds::Tessel() + "://oauth?code=X&state=vellum");
    ASSERT_EQ(1u, flow.successes.size());
    EXPECT_EQ("X", util->GetTokenValue(kTokenSlotTesselCode));
    EXPECT_EQ("", util->GetTokenValue(kTokenSlotTesselRefresh));
    LoginRet stored;
    ASSERT_EQ(kPlatformTessel, LumoraAuthRecord::LoadLoginRecord(stored));
    ASSERT_EQ(1u, stored.token.size());
    EXPECT_EQ(kTokenTesselCode, stored.token[0].type);

    // The server's renewals: the long-lived token is kept, the access token not.
    util->SetToken(kTokenSlotAccess, "acc", 0);
    // Set after the access token, so two stored tokens with this one second show that the access
    // token was left out; had it been written too, there would be three.
    util->SetToken(kTokenSlotTesselRefresh, "long", 0);
    ASSERT_EQ(kPlatformTessel, LumoraAuthRecord::LoadLoginRecord(stored));
    ASSERT_EQ(2u, stored.token.size());
    EXPECT_EQ(kTokenTesselRefresh, stored.token[1].type);
}

TEST_F(KestrelPlatformUtilTest, UnansweredChatLoginIsReportedAtResume)
{
    InstallChat(true, true);
    util->LoginPlatform(kPlatformTessel);
    ASSERT_TRUE(flow.failures.empty());
    // Turns the open wait into one failure for the awaited platform and ends the wait. The second
    // call below therefore finds nothing to report and the count stays at one.
    util->KillWaitProcess();
    ASSERT_EQ(1u, flow.failures.size());
    EXPECT_EQ(kFlagTesselRefused, flow.failures[0].flag);
    EXPECT_EQ("KestrelPlatform Protect: No Callback from Sdk!", flow.failures[0].desc);
    util->KillWaitProcess();
    EXPECT_EQ(1u, flow.failures.size());
}

TEST_F(KestrelPlatformUtilTest, UnansweredMessagingLoginCountsAsCancelled)
{
    // The wait as a login that opened the messaging app leaves it.
    util->GetObserver().SetAwaitedPlatform(kPlatformMivo);
    // The same call as for the chat app, but an unanswered messaging login ends with the cancelled
    // flag instead of the refused one.
    util->KillWaitProcess();
    ASSERT_EQ(1u, flow.failures.size());
    EXPECT_EQ(kFlagMivoCancelled, flow.failures[0].flag);
    EXPECT_EQ(0, util->GetObserver().AwaitedPlatform());
}

TEST_F(KestrelPlatformUtilTest, AnsweredLoginLeavesNothingForResume)
{
    util->LoginPlatform(kPlatformMivo);
    Pump();
    ASSERT_EQ(1u, flow.successes.size());
    // The answer that arrived in Pump() has ended the wait, so a finished login is not also
    // reported as failed.
    util->KillWaitProcess();
    EXPECT_TRUE(flow.failures.empty());
}

TEST_F(KestrelPlatformUtilTest, SlotAndTypeMappings)
{
    struct Case
    {
        int sdkType;
        TTokenType slot;
    };
    // Types 1 and 3 share the access slot, so the way back from a slot needs the platform too: the
    // access slot gives the messaging type for one platform and the chat type for the other.
    // Numbers outside 1 to 5 map to no slot.
    const Case cases[] = {{1, kTokenSlotAccess},     {2, kTokenSlotMivoPay},       {3, kTokenSlotAccess},
                          {4, kTokenSlotTesselCode}, {5, kTokenSlotTesselRefresh}, {0, kTokenSlotNone},
                          {6, kTokenSlotNone},       {-1, kTokenSlotNone}};
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, KestrelPlatformUtil::SlotForType(c.sdkType)) << c.sdkType;
    EXPECT_EQ(kTokenMivoAccess, KestrelPlatformUtil::TypeForSlot(kTokenSlotAccess, kPlatformMivo));
    EXPECT_EQ(kTokenTesselAccess, KestrelPlatformUtil::TypeForSlot(kTokenSlotAccess, kPlatformTessel));
    EXPECT_EQ(0, KestrelPlatformUtil::TypeForSlot(kTokenSlotNone, kPlatformMivo));
}

TEST_F(KestrelPlatformUtilTest, LogoutClearsEverything)
{
    util->LoginPlatform(kPlatformMivo);
    Pump();
    ASSERT_EQ(1u, flow.successes.size());
    EXPECT_EQ(1, util->LogoutPlatform());
    EXPECT_EQ(0, util->GetPlatform());
    EXPECT_EQ("", util->GetOpenId());
    EXPECT_EQ("", util->GetTokenValue(kTokenSlotAccess));
    LoginRet stored;
    // Zero means that no record was found. A record left behind would let the next LoginPlatform()
    // log the same player in again without asking the app.
    EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(stored));
}

TEST_F(KestrelPlatformUtilTest, PfReplacesEveryChannelMark)
{
    // The mark stands twice, because replacing just the first would go unnoticed with one. For a
    // channel of 7 the result is "a-7-b-7".
    DeploySettings::Set("platform.pfTemplateMivo", "a-$Channel$-b-$Channel$");
    util->LoginPlatform(kPlatformMivo);
    Pump();
    const std::string channel = std::to_string(util->GetChannelID());
    EXPECT_EQ("a-" + channel + "-b-" + channel, util->GetPf());
}

TEST_F(KestrelPlatformUtilTest, FailedLoginLeavesSlotsAlone)
{
    InstallMivo();
    mivo.ScriptReply({{"user_cancelled", "YES"}});
    util->LoginPlatform(kPlatformMivo);
    Pump();
    ASSERT_EQ(1u, flow.failures.size());
    EXPECT_EQ(kFlagMivoCancelled, flow.failures[0].flag);
    EXPECT_TRUE(flow.successes.empty());
    // The platform stays 0, so a cancelled attempt is not taken for a login.
    EXPECT_EQ(0, util->GetPlatform());
}

TEST_F(KestrelPlatformUtilTest, StartUpStartsStatisticsThenSwitchesReportsOn)
{
    // The calls come from InitPlatform() in SetUp(). Comparing the whole list fixes their order
    // too: statistics start before reports are enabled.
    EXPECT_EQ(reports.calls, (std::vector<std::string>{"start Imc" + LumoraAppIds::Mivo(), "enable 1"}));
}

TEST_F(KestrelPlatformUtilTest, WakeupIsReportedUnderItsTagAfterTheLoginFlow)
{
    // Drops the start-up calls, so that the list below holds just what the wakeup caused. Its
    // message_ext is the tag and names both the action and the tracked event; nobody has logged
    // in, hence the login type "None".
    reports.calls.clear();
    WakeupRet wakeup;
    wakeup.platform = kPlatformTessel;
    wakeup.message_ext = "lumoraTesselGameRecommend";
    LumoraPlatform::GetInstance().GetObserver()->OnWakeupNotify(wakeup);
    ASSERT_EQ(1u, flow.wakeups.size());
    EXPECT_EQ(reports.calls,
              (std::vector<std::string>{
                  "action lumoraTesselGameRecommend direct",
                  R"(track lumoraTesselGameRecommend {"evtBody":"lumoraTesselGameRecommend","loginType":"None"})"}));
}

// A share the platform reports done tells the login flow; a failed one
// does not.
TEST_F(KestrelPlatformUtilTest, OnlyASucceededShareReachesTheLoginFlow)
{
    // The notices go straight to the observer that the util registered, so no app or share request
    // is involved.
    ShareRet failed;
    failed.platform = kPlatformMivo;
    failed.flag = kFlagMivoCancelled;
    LumoraPlatform::GetInstance().GetObserver()->OnShareNotify(failed);
    EXPECT_EQ(flow.sharesSucceeded, 0);
    ShareRet done;
    done.platform = kPlatformMivo;
    done.flag = kFlagSuccess;
    LumoraPlatform::GetInstance().GetObserver()->OnShareNotify(done);
    EXPECT_EQ(flow.sharesSucceeded, 1);
}

TEST_F(KestrelPlatformUtilTest, DeviceReportFiveSecondsAfterEachOpenId)
{
    AnaDevicesUtil::Reset();
    SdkRunLoop::ResetMain();
    // Time stands still at 1000 s until the test advances it, so the five seconds cost no waiting:
    // at 1004.9 nothing may run, at 1005 the report is due.
    auto clock = std::make_shared<SdkManualClock>(1000.0);
    SdkClock::SetShared(clock);
    reports.calls.clear();

    // The empty id comes first and must schedule nothing; otherwise two reports would be due at
    // the same moment.
    util->SetOpenId("");
    util->SetOpenId("P9");
    clock->Advance(4.9);
    SdkRunLoop::Main().RunDue();
    EXPECT_TRUE(reports.calls.empty());
    clock->Advance(0.1);
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(reports.calls, (std::vector<std::string>{"action vireo_applaunched direct", "mivo P9"}))
        << "one report, for the non-empty open id";
    EXPECT_EQ(reports.lastParams.at("A8").text(), "P9");

    // Clock and main run loop are shared by the whole process. Both are put back, so that no later
    // case runs on the stopped clock or meets timers set against it.
    SdkClock::SetShared(nullptr);
    SdkRunLoop::ResetMain();
}
