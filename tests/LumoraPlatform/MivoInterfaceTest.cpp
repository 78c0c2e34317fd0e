#include "BridgeFixture.h"

#include "LumoraInterface.h"
#include "MivoInterface.h"

using MivoInterfaceTest = BridgeFixture;

TEST_F(MivoInterfaceTest, PermissionBitsBecomeNamesInBitOrder)
{
    EXPECT_EQ((std::vector<std::string>{"get_simple_userinfo", "add_share", "get_app_friends"}),
              MivoInterface::PermissionNames(0x800084));
    EXPECT_EQ((std::vector<std::string>{"all"}), MivoInterface::PermissionNames(0xFFFFFF));
    EXPECT_TRUE(MivoInterface::PermissionNames(0x1).empty());
}

TEST_F(MivoInterfaceTest, LocalAccountSignsInAtOnceAndIsSaved)
{
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
    EXPECT_EQ((std::vector<std::string>{"get_simple_userinfo", "add_share", "get_app_friends"}),
              VarnholtOAuthStandIn::LastPermissions());
    ASSERT_EQ(1u, observer.logins.size());
    const LoginRet ret = observer.logins[0];
    EXPECT_EQ(kFlagSuccess, ret.flag);
    EXPECT_EQ(kPlatformMivo, ret.platform);
    EXPECT_FALSE(ret.open_id.empty());
    ASSERT_EQ(1u, ret.token.size());
    EXPECT_EQ(kTokenMivoAccess, ret.token[0].type);
    LoginRet stored;
    EXPECT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(stored));
    EXPECT_EQ(ret.open_id, stored.open_id);
}

TEST_F(MivoInterfaceTest, SessionOutcomesMapToFlags)
{
    using Outcome = VarnholtOAuthStandIn::Outcome;
    struct Case
    {
        Outcome outcome;
        std::string accessToken;
        int flag;
        size_t tokens;
        bool saved;
    };
    const Case cases[] = {
        {Outcome::Login, "acc", kFlagSuccess, 1, true},         {Outcome::Login, "", kFlagMivoNoToken, 0, false},
        {Outcome::Cancelled, "", kFlagMivoCancelled, 0, false}, {Outcome::Failed, "", kFlagMivoFailed, 0, false},
        {Outcome::NoNetwork, "", kFlagMivoNoNetwork, 0, false},
    };
    for (const Case& c : cases) {
        observer.logins.clear();
        LumoraAuthRecord::DeleteLoginRecord();
        VarnholtOAuthStandIn::ScriptNextOutcome(c.outcome, "oid", c.accessToken);
        LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
        ASSERT_EQ(1u, observer.logins.size());
        EXPECT_EQ(c.flag, observer.logins[0].flag);
        EXPECT_EQ(c.tokens, observer.logins[0].token.size());
        LoginRet stored;
        EXPECT_EQ(c.saved ? kPlatformMivo : 0, LumoraAuthRecord::LoadLoginRecord(stored));
    }
}

TEST_F(MivoInterfaceTest, PayTokenIsSecondToken)
{
    VarnholtOAuthStandIn::ScriptNextOutcome(VarnholtOAuthStandIn::Outcome::Login, "oid", "acc", "pay");
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
    ASSERT_EQ(1u, observer.logins.size());
    ASSERT_EQ(2u, observer.logins[0].token.size());
    EXPECT_EQ(kTokenMivoPay, observer.logins[0].token[1].type);
    EXPECT_EQ("pay", observer.logins[0].token[1].value);
}

TEST_F(MivoInterfaceTest, ShareResultsMapToFlags)
{
    struct Case
    {
        int type;
        const char* result;
        size_t delivered;
        int flag;
    };
    const Case cases[] = {
        {2, "0", 1, kFlagSuccess}, {2, "-4", 1, kFlagMivoCancelled}, {2, "-1", 1, kFlagMivoNoNetwork}, {1, "0", 0, 0}};
    for (const Case& c : cases) {
        observer.shares.clear();
        auto resp = std::make_unique<SendMessageToMivoResp>();
        resp->type = c.type;
        resp->result = c.result;
        MivoApiStandIn::QueueResponse(std::move(resp));
        LumoraInterface::HandleOpenURL(LumoraAppIds::Mivo() + "://response");
        ASSERT_EQ(c.delivered, observer.shares.size()) << c.result;
        if (c.delivered) {
            EXPECT_EQ(c.flag, observer.shares[0].flag) << c.result;
            EXPECT_EQ(kPlatformMivo, observer.shares[0].platform);
        }
    }
}

TEST_F(MivoInterfaceTest, ShareNeedsInstalledApp)
{
    struct Case
    {
        bool installed;
        bool supported;
        size_t sent;
        size_t results;
        int flag;
    };
    const Case cases[] = {
        {false, false, 0, 1, kFlagMivoNotInstalled}, {true, false, 0, 1, kFlagMivoNotSupported}, {true, true, 1, 0, 0}};
    for (const Case& c : cases) {
        observer.shares.clear();
        MivoApiStandIn::Reset();
        MivoApiStandIn::SetInstalled(c.installed, c.supported);
        const unsigned char img[] = {1, 2, 3};
        LumoraPlatform::GetInstance().LumoraSendToMivo("t", "d", "http://127.0.0.1/", img, 3);
        EXPECT_EQ(c.sent, MivoApiStandIn::SentRequests().size());
        ASSERT_EQ(c.results, observer.shares.size());
        if (c.results)
            EXPECT_EQ(c.flag, observer.shares[0].flag);
        if (c.sent)
            EXPECT_EQ(3u, MivoApiStandIn::SentRequests()[0].content.previewImageData.size());
    }
}

TEST_F(MivoInterfaceTest, ShareCodeWakesObserverOrWaitsInUserDefaults)
{
    LumoraInterface::HandleOpenURL(LumoraAppIds::Mivo() + "://x?user_openid=CODE1");
    ASSERT_EQ(1u, observer.wakeups.size());
    EXPECT_EQ("CODE1", observer.wakeups[0].open_id);
    EXPECT_EQ(kPlatformMivo, observer.wakeups[0].platform);

    LumoraPlatform::GetInstance().LumoraSetObserver(nullptr);
    LumoraInterface::HandleOpenURL(LumoraAppIds::Mivo() + "://x?user_openid=CODE2");
    EXPECT_EQ("CODE2", LumoraShareCode::Read());
}
