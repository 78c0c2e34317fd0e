/*
 * Exercises the Mivo bridge from both ends: logins and shares go out to scripted fake apps, and
 * their answers come back as URLs that end in observer callbacks. The reply has to be scripted
 * before the login or share call, and Pump() has to run before the result is checked.
 * handledByGame records for each returned URL whether the game accepted it. A successful login is
 * also written to the login record, which would answer later logins directly, so tests that loop
 * over cases delete it between rounds.
 */
#include "BridgeFixture.h"

#include "LumoraInterface.h"
#include "MivoInterface.h"
#include "MivoApiInterface.h"

#include <map>

using MivoInterfaceTest = BridgeFixture;

TEST_F(MivoInterfaceTest, PermissionBitsBecomeNamesInBitOrder)
{
    // 0x800084 has bits 2, 7 and 23 set (0x4 + 0x80 + 0x800000), which give the three names from
    // the lowest bit up. With all 24 low bits set the list collapses to "all", and bit 0 alone has
    // no name and is skipped without an error.
    EXPECT_EQ((std::vector<std::string>{"get_simple_userinfo", "add_share", "get_app_friends"}),
              MivoInterface::PermissionNames(0x800084));
    EXPECT_EQ((std::vector<std::string>{"all"}), MivoInterface::PermissionNames(0xFFFFFF));
    EXPECT_TRUE(MivoInterface::PermissionNames(0x1).empty());
}

TEST_F(MivoInterfaceTest, LoginAtTheMessagingAppIsSaved)
{
    InstallMivo();
    mivo.ScriptLogin("oid", "acc", "pay");
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
    EXPECT_TRUE(observer.logins.empty()) << "the answer comes by URL";
    Pump();
    ASSERT_EQ(1u, mivo.received().size());
    ASSERT_TRUE(mivo.received()[0].request.has_value());
    // The permission names travel as one comma-separated scope string.
    EXPECT_EQ("get_simple_userinfo,add_share,get_app_friends", *mivo.received()[0].request->text("scope"));
    EXPECT_EQ(std::vector<bool>{true}, handledByGame);
    ASSERT_EQ(1u, observer.logins.size());
    const LoginRet ret = observer.logins[0];
    EXPECT_EQ(kFlagSuccess, ret.flag);
    EXPECT_EQ(kPlatformMivo, ret.platform);
    EXPECT_EQ("oid", ret.open_id);
    ASSERT_EQ(2u, ret.token.size());
    EXPECT_EQ(kTokenMivoAccess, ret.token[0].type);
    EXPECT_EQ("acc", ret.token[0].value);
    EXPECT_EQ(kTokenMivoPay, ret.token[1].type);
    EXPECT_EQ("pay", ret.token[1].value);
    LoginRet stored;
    EXPECT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(stored));
    EXPECT_EQ(ret.open_id, stored.open_id);
}

// Each round runs one whole login. An open id with an access token is enough for success, with one
// token when no pay token comes back; an access token without an open id is a failure and nothing
// is saved.
TEST_F(MivoInterfaceTest, SessionOutcomesMapToFlags)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> reply;
        bool offline;
        int flag;
        size_t tokens;
        bool saved;
    };
    const Case cases[] = {
        {"login", {{"openid", "oid"}, {"access_token", "acc"}}, false, kFlagSuccess, 1, true},
        {"cancelled", {{"user_cancelled", "YES"}}, false, kFlagMivoCancelled, 0, false},
        {"no open id", {{"access_token", "acc"}}, false, kFlagMivoFailed, 0, false},
        {"offline without the app", {}, true, kFlagMivoNoNetwork, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observer.logins.clear();
        // Without this, the login saved by the first case would answer the later ones and their
        // scripted replies would never be used.
        LumoraAuthRecord::DeleteLoginRecord();
        if (c.offline) {
            // Earlier rounds left the app installed, so the offline case has to remove it.
            mivo.Uninstall();
            NetworkState::ForceType(NetworkState::kNone);
        } else {
            InstallMivo();
            mivo.ScriptReply(c.reply);
        }
        LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
        Pump();
        // Done before the first ASSERT, because a failing ASSERT returns from the test and would
        // leave the network type forced.
        NetworkState::Reset();
        // Offline, both the network watch and the sign-in report it.
        ASSERT_FALSE(observer.logins.empty());
        EXPECT_EQ(c.flag, observer.logins.back().flag);
        EXPECT_EQ(c.tokens, observer.logins.back().token.size());
        LoginRet stored;
        // LoadLoginRecord returns the stored platform, or 0 when there is no record.
        EXPECT_EQ(c.saved ? kPlatformMivo : 0, LumoraAuthRecord::LoadLoginRecord(stored));
    }
}

TEST_F(MivoInterfaceTest, LoginWithoutTokenIsNoLogin)
{
    LumoraInterfaceImpl::createAllInstance();
    auto* mivoInterface = dynamic_cast<MivoInterface*>(LumoraInterfaceImpl::getLoginInstance(kPlatformMivo));
    ASSERT_NE(nullptr, mivoInterface);
    // Calls the login callback directly with no session behind it. The result is a failure with
    // its own flag, and no record is written.
    mivoInterface->varnholtDidLogin();
    ASSERT_EQ(1u, observer.logins.size());
    EXPECT_EQ(kFlagMivoNoToken, observer.logins[0].flag);
    EXPECT_TRUE(observer.logins[0].token.empty());
    LoginRet stored;
    EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(stored));
}

TEST_F(MivoInterfaceTest, ShareResultsMapToFlags)
{
    struct Case
    {
        const char* result;
        int flag;
    };
    // "7" stands for a result with no flag of its own; it ends up with the same flag as "-1".
    const Case cases[] = {
        {"0", kFlagSuccess}, {"-4", kFlagMivoCancelled}, {"-1", kFlagMivoNoNetwork}, {"7", kFlagMivoNoNetwork}};
    InstallMivoShare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        observer.shares.clear();
        handledByGame.clear();
        share.ScriptAnswer(c.result);
        LumoraPlatform::GetInstance().LumoraSendToMivo("t", "d", "http://127.0.0.1/", nullptr, 0);
        EXPECT_TRUE(observer.shares.empty()) << "the answer comes by URL";
        Pump();
        EXPECT_EQ(std::vector<bool>{true}, handledByGame);
        ASSERT_EQ(1u, observer.shares.size());
        EXPECT_EQ(c.flag, observer.shares[0].flag);
        EXPECT_EQ(kPlatformMivo, observer.shares[0].platform);
    }
}

TEST_F(MivoInterfaceTest, OnlySendAnswersOfTypeTwoCount)
{
    LumoraInterfaceImpl::createAllInstance();
    auto* mivoInterface = dynamic_cast<MivoInterface*>(LumoraInterfaceImpl::getLoginInstance(kPlatformMivo));
    ASSERT_NE(nullptr, mivoInterface);
    // Two near misses, both carrying result "0", which would otherwise count as success. The first
    // has the right class but another type, the second has the share type on another response
    // class. A share is reported when class and type both fit.
    std::shared_ptr<SendMessageToMivoResp> resp = SendMessageToMivoResp::respWithResult(std::string("0"), std::nullopt);
    resp->type = kMivoRespGetMessage;
    mivoInterface->onResp(*resp);
    std::shared_ptr<ShowMessageFromMivoResp> other =
        ShowMessageFromMivoResp::respWithResult(std::string("0"), std::nullopt);
    other->type = MivoInterface::kShareResponseType;
    mivoInterface->onResp(*other);
    EXPECT_TRUE(observer.shares.empty());
}

TEST_F(MivoInterfaceTest, AnswerOnAnotherSchemeIsIgnored)
{
    InstallMivo();
    InstallMivoShare();
    // The app answers on the scheme built from the app id instead of the share callback scheme.
    // The request did reach the app, yet the returning URL is refused and the observer hears
    // nothing.
    share.AnswerOnScheme(std::string(OpenApi::kAppSchemePrefix) + LumoraAppIds::Mivo());
    LumoraPlatform::GetInstance().LumoraSendToMivo("t", "d", "http://127.0.0.1/", nullptr, 0);
    Pump();
    ASSERT_EQ(1u, share.received().size());
    EXPECT_EQ(std::vector<bool>{false}, handledByGame);
    EXPECT_TRUE(observer.shares.empty());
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
    // The first two cases fail before sending and give one result with a flag. The third sends but
    // gets no answer, so it expects no result and its flag is not compared.
    const Case cases[] = {
        {false, false, 0, 1, kFlagMivoNotInstalled}, {true, false, 0, 1, kFlagMivoNotSupported}, {true, true, 1, 0, 0}};
    for (const Case& c : cases) {
        observer.shares.clear();
        share.ClearReceived();
        // With the last argument false the fake keeps the request without producing a share
        // result, which leaves just the outgoing query to inspect.
        share.ScriptAnswer("0", std::nullopt, false);
        InstallMivoShare(c.installed, c.supported);
        const unsigned char img[] = {1, 2, 3};
        LumoraPlatform::GetInstance().LumoraSendToMivo("t", "d", "http://127.0.0.1/", img, 3);
        Pump();
        ASSERT_EQ(c.sent, share.received().size());
        ASSERT_EQ(c.results, observer.shares.size());
        if (c.results)
            EXPECT_EQ(c.flag, observer.shares[0].flag);
        if (c.sent) {
            const FakeMivoApp::Received& got = share.received()[0];
            EXPECT_EQ("news", got.query.at("file_type"));
            EXPECT_EQ(MivoShareScheme(), got.query.at("callback_name"));
            ASSERT_TRUE(got.largeData.has_value());
            // The image bytes are not in the query; they travel beside it as large data under this
            // key, with all 3 bytes present.
            const auto preview = got.largeData->find("previewimagedata");
            ASSERT_NE(got.largeData->end(), preview);
            ASSERT_NE(nullptr, preview->second.asData());
            EXPECT_EQ(3u, preview->second.asData()->size());
        }
    }
}

TEST_F(MivoInterfaceTest, ShareCodeWakesObserverOrWaitsInUserDefaults)
{
    LumoraInterface::HandleOpenURL(LumoraAppIds::Mivo() + "://x?user_openid=CODE1");
    ASSERT_EQ(1u, observer.wakeups.size());
    EXPECT_EQ("CODE1", observer.wakeups[0].open_id);
    EXPECT_EQ(kPlatformMivo, observer.wakeups[0].platform);

    // With no observer the code cannot be delivered, so it is stored. A later LumoraSetObserver
    // call can pick it up once a Mivo record exists.
    LumoraPlatform::GetInstance().LumoraSetObserver(nullptr);
    LumoraInterface::HandleOpenURL(LumoraAppIds::Mivo() + "://x?user_openid=CODE2");
    EXPECT_EQ("CODE2", LumoraShareCode::Read());
}
