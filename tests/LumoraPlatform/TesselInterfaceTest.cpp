#include "BridgeFixture.h"

#include "LumoraInterface.h"
#include "TesselInterface.h"

using TesselInterfaceTest = BridgeFixture;

namespace {
std::string TesselUrl(const std::string& query)
{
    return LumoraAppIds::Tessel() + "://oauth?" + query;
}
} // namespace

TEST_F(TesselInterfaceTest, LoginWithoutUsableAppReportsItsFlag)
{
    struct Case
    {
        bool installed;
        bool supported;
        int flag;
    };
    const Case cases[] = {{false, false, kFlagTesselNotInstalled}, {true, false, kFlagTesselNotSupported}};
    for (const Case& c : cases) {
        observer.logins.clear();
        TesselApiStandIn::SetInstalled(c.installed, c.supported);
        LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
        ASSERT_EQ(1u, observer.logins.size());
        EXPECT_EQ(c.flag, observer.logins[0].flag);
        EXPECT_EQ(kPlatformTessel, observer.logins[0].platform);
        EXPECT_TRUE(TesselApiStandIn::SentRequests().empty());
    }
}

TEST_F(TesselInterfaceTest, LoginSendsAuthorisationWithOurState)
{
    TesselApiStandIn::SetInstalled(true, true);
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
    EXPECT_TRUE(observer.logins.empty());
    ASSERT_EQ(1u, TesselApiStandIn::SentRequests().size());
    auto* req = dynamic_cast<SendAuthReq*>(TesselApiStandIn::SentRequests()[0].get());
    ASSERT_NE(nullptr, req);
    EXPECT_EQ("vellum", req->state);
    EXPECT_EQ("snsapi_userinfo,snsapi_friend,snsapi_message", req->scope);
}

TEST_F(TesselInterfaceTest, SwitchBackCodeIsDeliveredOnceAndSaved)
{
    EXPECT_FALSE(LumoraInterface::HandleOpenURL(TesselUrl("code=X&state=vellum")));
    ASSERT_EQ(1u, observer.logins.size());
    const LoginRet& ret = observer.logins[0];
    EXPECT_EQ(kFlagSuccess, ret.flag);
    EXPECT_EQ(kPlatformTessel, ret.platform);
    ASSERT_EQ(1u, ret.token.size());
    EXPECT_EQ(kTokenTesselCode, ret.token[0].type);
    EXPECT_EQ("X", ret.token[0].value);
    LoginRet stored;
    EXPECT_EQ(kPlatformTessel, LumoraAuthRecord::LoadLoginRecord(stored));
    ASSERT_EQ(1u, stored.token.size());
    EXPECT_EQ("X", stored.token[0].value);
}

TEST_F(TesselInterfaceTest, CodeIsTakenOnlyBetweenCodeAndOurState)
{
    struct Case
    {
        const char* query;
        bool found;
        const char* code;
    };
    const Case cases[] = {
        {"code=X&state=vellum", true, "X"},
        {"code=abc123&state=vellum&lang=en", true, "abc123"},
        {"state=vellum&code=X", false, ""},
        {"x=1&state=vellum&code=X", false, ""},
        {"code=X&state=other", false, ""},
        {"code=X&state=vellumX", false, ""},
        {"code=X", false, ""},
        {"nothing", false, ""},
        {"code=&state=vellum", true, ""},
    };
    for (const Case& c : cases) {
        std::string code = "unchanged";
        EXPECT_EQ(c.found, TesselInterface::ExtractCode(TesselUrl(c.query), code)) << c.query;
        if (c.found)
            EXPECT_EQ(c.code, code) << c.query;
    }
}

TEST_F(TesselInterfaceTest, SwitchBackWithForeignStateLogsNothingIn)
{
    LumoraInterface::HandleOpenURL(TesselUrl("code=X&state=forged"));
    LumoraInterface::HandleOpenURL(TesselUrl("state=vellum&code=X"));
    EXPECT_TRUE(observer.logins.empty());
    LoginRet stored;
    EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(stored));
}

TEST_F(TesselInterfaceTest, AuthorisationErrorsMapToFlags)
{
    struct Case
    {
        int errCode;
        size_t delivered;
        int flag;
    };
    const Case cases[] = {
        {0, 0, 0}, {-2, 1, kFlagTesselRefused}, {-4, 1, kFlagTesselDenied}, {-3, 1, kFlagTesselOtherError}};
    for (const Case& c : cases) {
        observer.logins.clear();
        auto resp = std::make_unique<SendAuthResp>();
        resp->errCode = c.errCode;
        TesselApiStandIn::QueueResponse(std::move(resp));
        EXPECT_TRUE(LumoraInterface::HandleOpenURL(TesselUrl("errCode")));
        ASSERT_EQ(c.delivered, observer.logins.size()) << c.errCode;
        if (c.delivered)
            EXPECT_EQ(c.flag, observer.logins[0].flag) << c.errCode;
    }
}

TEST_F(TesselInterfaceTest, WakeupsCarryTagAndOpenId)
{
    auto show = std::make_unique<ShowMessageFromTesselReq>();
    auto extend = std::make_shared<TesselAppExtendObject>();
    extend->extInfo = "invite";
    show->message.mediaObject = extend;
    show->openID = "friend";
    TesselApiStandIn::QueueRequest(std::move(show));
    TesselApiStandIn::QueueRequest(std::make_unique<LaunchFromTesselReq>());
    TesselApiStandIn::QueueRequest(std::make_unique<GetMessageFromTesselReq>());
    LumoraInterface::HandleOpenURL(TesselUrl("wake"));
    ASSERT_EQ(2u, observer.wakeups.size());
    EXPECT_EQ("invite", observer.wakeups[0].message_ext);
    EXPECT_EQ("friend", observer.wakeups[0].open_id);
    EXPECT_EQ(kPlatformTessel, observer.wakeups[0].platform);
    EXPECT_EQ("lumoraTesselGameRecommend", observer.wakeups[1].message_ext);
    EXPECT_EQ("", observer.wakeups[1].open_id);
}

TEST_F(TesselInterfaceTest, ShareImageLimits)
{
    TesselApiStandIn::SetInstalled(true, true);
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformTessel);
    ASSERT_NE(nullptr, impl);
    std::vector<unsigned char> big(40000, 1);
    impl->sendAppContent(0, "t", "d", "u", "tag", big.data(), static_cast<int>(big.size()));
    std::vector<unsigned char> photo(10485760, 2);
    impl->sendPhotoContent(1, "tag", photo.data(), static_cast<int>(photo.size()));

    auto& sent = TesselApiStandIn::SentRequests();
    ASSERT_EQ(2u, sent.size());
    auto* invite = dynamic_cast<SendMessageToTesselReq*>(sent[0].get());
    ASSERT_NE(nullptr, invite);
    EXPECT_TRUE(invite->message.thumbImage.empty());
    EXPECT_EQ("tag", invite->message.mediaTagName);
    auto* ext = dynamic_cast<TesselAppExtendObject*>(invite->message.mediaObject.get());
    ASSERT_NE(nullptr, ext);
    EXPECT_EQ("tag", ext->extInfo);
    auto* shot = dynamic_cast<SendMessageToTesselReq*>(sent[1].get());
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(1, shot->scene);
    EXPECT_EQ(nullptr, shot->message.mediaObject);
}

TEST_F(TesselInterfaceTest, ShareResultsAndMissingApp)
{
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformTessel);
    impl->sendAppContent(0, "t", "d", "u", "tag", nullptr, 0);
    ASSERT_EQ(1u, observer.shares.size());
    EXPECT_EQ(kFlagTesselNotInstalled, observer.shares[0].flag);

    for (int errCode : {0, -1}) {
        auto resp = std::make_unique<SendMessageToTesselResp>();
        resp->errCode = errCode;
        TesselApiStandIn::QueueResponse(std::move(resp));
    }
    LumoraInterface::HandleOpenURL(TesselUrl("share"));
    ASSERT_EQ(3u, observer.shares.size());
    EXPECT_EQ(kFlagSuccess, observer.shares[1].flag);
    EXPECT_EQ(kFlagTesselRefused, observer.shares[2].flag);
}
