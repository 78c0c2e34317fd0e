/*
 * Covers the Tessel chat app bridge: sign-in, switch-back URLs, shares and wakeups. A sign-in
 * returns as a URL holding a code and our state value, or as an error response; both end in the
 * observer, and a delivered code is also saved as the login record. The fake chat app needs its
 * answer mode set before the call, and Pump() then carries the request out and the answer back.
 * Share tests call the interface object directly, so LumoraPlatform's choice by stored record
 * plays no part in them.
 */
#include "BridgeFixture.h"

#include "AtomicFile.h"
#include "LumoraInterface.h"
#include "SharingImage.h"
#include "TesselInterface.h"

using TesselInterfaceTest = BridgeFixture;

namespace {
// Puts a query behind our own Tessel scheme, the form in which the chat app switches back to the
// game.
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
        InstallChat(c.installed, c.supported);
        LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
        // The result is there before Pump(): both failures are reported inside the login call. The
        // Pump() further down gives a wrongly sent request the chance to show up.
        ASSERT_EQ(1u, observer.logins.size());
        EXPECT_EQ(c.flag, observer.logins[0].flag);
        EXPECT_EQ(kPlatformTessel, observer.logins[0].platform);
        Pump();
        EXPECT_TRUE(chat.received().empty());
    }
}

TEST_F(TesselInterfaceTest, LoginSendsAuthorisationWithOurState)
{
    InstallChat(true, true);
    // A silent chat app leaves the login open, so the observer stays empty and the request alone
    // is examined.
    chat.SetAuthAnswer(FakeTesselApp::AuthAnswer::Silent);
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
    EXPECT_TRUE(observer.logins.empty());
    Pump();
    ASSERT_EQ(1u, chat.received().size());
    const auto& query = chat.received()[0].query;
    EXPECT_EQ("vellum", query.at("state"));
    // The scope is compared in its percent-encoded form, where %2C is a comma between the three
    // names.
    EXPECT_EQ("snsapi_userinfo%2Csnsapi_friend%2Csnsapi_message", query.at("scope"));
}

TEST_F(TesselInterfaceTest, SwitchBackCodeIsDeliveredOnceAndSaved)
{
    // No login was started and no chat app is installed; the URL alone, with the right state, is
    // enough to deliver and save a login.
    EXPECT_TRUE(LumoraInterface::HandleOpenURL(TesselUrl("code=X&state=vellum")));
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
    // The code must come before the state, and the state must match in full: "vellumX" and "other"
    // fail, while a further parameter such as "&lang=en" does no harm. In
    // "code=abc123&state=vellum&lang=en" the part between "code=" and "&state=vellum" is "abc123".
    // An empty code still counts as found.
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
        // The starting value shows that an empty code is really written in the last case and not
        // just left as it was. For queries that are not found, the content of code is not checked.
        std::string code = "unchanged";
        EXPECT_EQ(c.found, TesselInterface::ExtractCode(TesselUrl(c.query), code)) << c.query;
        if (c.found)
            EXPECT_EQ(c.code, code) << c.query;
    }
}

TEST_F(TesselInterfaceTest, SwitchBackWithForeignStateLogsNothingIn)
{
    // One URL has a foreign state, the other has the right state but the wrong order. Neither may
    // reach the observer or leave a record behind.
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
    // Error 0 delivers nothing here, because a bare success response carries no code to log in
    // with. -2 and -4 have flags of their own, and -3 shows the catch-all flag.
    const Case cases[] = {
        {0, 0, 0}, {-2, 1, kFlagTesselRefused}, {-4, 1, kFlagTesselDenied}, {-3, 1, kFlagTesselOtherError}};
    InstallChat(true, true);
    for (const Case& c : cases) {
        observer.logins.clear();
        handledByGame.clear();
        ASSERT_TRUE(chat.SendResponse(kTesselCmdAuthResp, c.errCode));
        Pump();
        ASSERT_EQ(1u, handledByGame.size());
        // The URL counts as handled in all four cases, even when no login result follows from it.
        EXPECT_TRUE(handledByGame[0]);
        ASSERT_EQ(c.delivered, observer.logins.size()) << c.errCode;
        if (c.delivered)
            EXPECT_EQ(c.flag, observer.logins[0].flag) << c.errCode;
    }
}

// Three messages come in but two wakeups result, so one kind is accepted without waking the
// observer. Pumping after each message keeps the wakeups in sending order.
TEST_F(TesselInterfaceTest, WakeupsCarryTagAndOpenId)
{
    InstallChat(true, true);
    ASSERT_TRUE(chat.SendShowMessage("invite", std::string("friend")));
    Pump();
    ASSERT_TRUE(chat.SendLaunch(std::nullopt));
    Pump();
    ASSERT_TRUE(chat.SendGetMessageRequest(std::nullopt));
    Pump();
    ASSERT_EQ(2u, observer.wakeups.size());
    EXPECT_EQ("invite", observer.wakeups[0].message_ext);
    EXPECT_EQ("friend", observer.wakeups[0].open_id);
    EXPECT_EQ(kPlatformTessel, observer.wakeups[0].platform);
    EXPECT_EQ("lumoraTesselGameRecommend", observer.wakeups[1].message_ext);
    EXPECT_EQ("", observer.wakeups[1].open_id);
}

TEST_F(TesselInterfaceTest, ShareImageLimits)
{
    InstallChat(true, true);
    // The second argument false keeps the chat app from answering, so the test can look at what
    // was sent without share results arriving.
    chat.SetShareResult(0, false);
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformTessel);
    ASSERT_NE(nullptr, impl);
    // 40000 bytes are too many for a thumbnail. The invite is still sent, with its thumbnail left
    // empty.
    std::vector<unsigned char> big(40000, 1);
    impl->sendAppContent(0, "t", "d", "u", "tag", big.data(), static_cast<int>(big.size()));
    // A photo over the limit leaves the message without a media object, which
    // the SDK's record codec refuses: nothing reaches the chat app.
    std::vector<unsigned char> photo(10485760, 2);
    impl->sendPhotoContent(1, "tag", photo.data(), static_cast<int>(photo.size()));
    Pump();

    // One message arrived although two were sent; it is the invite, since its media object is an
    // app extend object.
    ASSERT_EQ(1u, chat.received().size());
    ASSERT_TRUE(chat.received()[0].record);
    const auto invite = chat.received()[0].record->mediaMessage();
    ASSERT_TRUE(invite);
    EXPECT_TRUE(invite->thumbData.empty());
    EXPECT_EQ("tag", invite->mediaTagName.value_or(""));
    // The pointer is not an owner: the object belongs to the message, so invite has to stay alive
    // while ext is used. The tag is expected twice, as the media tag name and as the extend info.
    auto* ext = dynamic_cast<TesselAppExtendObject*>(invite->mediaObject.get());
    ASSERT_NE(nullptr, ext);
    EXPECT_EQ("tag", ext->extInfo.value_or(""));
}

TEST_F(TesselInterfaceTest, ShareResultsAndMissingApp)
{
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformTessel);
    impl->sendAppContent(0, "t", "d", "u", "tag", nullptr, 0);
    // The missing app is reported without Pump(). This result stays in the list, so the two
    // answers below land at index 1 and 2 and the total is 3.
    ASSERT_EQ(1u, observer.shares.size());
    EXPECT_EQ(kFlagTesselNotInstalled, observer.shares[0].flag);

    InstallChat(true, true);
    // For shares -1 means refused, whereas for sign-in the refused flag belongs to -2; the two
    // responses are mapped separately.
    for (int errCode : {0, -1}) {
        ASSERT_TRUE(chat.SendResponse(kTesselCmdSendMessageResp, errCode));
        Pump();
    }
    ASSERT_EQ(3u, observer.shares.size());
    EXPECT_EQ(kFlagSuccess, observer.shares[1].flag);
    EXPECT_EQ(kFlagTesselRefused, observer.shares[2].flag);
}

TEST_F(TesselInterfaceTest, ShareAnsweredByTheChatAppIsNotified)
{
    InstallChat(true, true);
    // Without the second argument the fake answers the share itself, so this covers the round trip
    // from sending to the observer's result.
    chat.SetShareResult(0);
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformTessel);
    ASSERT_NE(nullptr, impl);
    impl->sendAppContent(0, "t", "d", "u", "tag", nullptr, 0);
    Pump();
    ASSERT_EQ(1u, observer.shares.size());
    EXPECT_EQ(kFlagSuccess, observer.shares[0].flag);
    EXPECT_EQ(kPlatformTessel, observer.shares[0].platform);
}

TEST_F(TesselInterfaceTest, SignInThroughTheChatAppGivesOneCodeToken)
{
    InstallChat(true, true);
    // Goes through the whole sign-in, from the request to the URL carrying "abc", where other
    // tests feed the URL in by hand.
    chat.SetAuthAnswer(FakeTesselApp::AuthAnswer::Code, "abc");
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
    Pump();
    ASSERT_EQ(1u, observer.logins.size());
    EXPECT_EQ(kFlagSuccess, observer.logins[0].flag);
    ASSERT_EQ(1u, observer.logins[0].token.size());
    EXPECT_EQ(kTokenTesselCode, observer.logins[0].token[0].type);
    EXPECT_EQ("abc", observer.logins[0].token[0].value);
}

TEST_F(TesselInterfaceTest, DeniedSignInThroughTheChatAppIsReported)
{
    InstallChat(true, true);
    chat.SetAuthAnswer(FakeTesselApp::AuthAnswer::Deny);
    LumoraPlatform::GetInstance().LumoraLogin(kPlatformTessel);
    Pump();
    ASSERT_EQ(1u, observer.logins.size());
    // A denial by the fake app ends in the same flag as error code -4 in the error table test, and
    // the result holds no tokens.
    EXPECT_EQ(kFlagTesselDenied, observer.logins[0].flag);
    EXPECT_TRUE(observer.logins[0].token.empty());
}

TEST_F(TesselInterfaceTest, PhotoShareCarriesTheBytesAndAFifthSizeThumbnail)
{
    InstallChat(true, true);
    chat.SetShareResult(0, false);
    std::string photo;
    // A real picture is needed here, since filler bytes could not be scaled down to a thumbnail
    // that decodes again.
    ASSERT_TRUE(AtomicFile::Read(LinuxPaths::Join(LinuxPaths::BundleDir(), "Icon@2x.png"), photo));
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformTessel);
    ASSERT_NE(nullptr, impl);
    impl->sendPhotoContent(1, "tag", reinterpret_cast<const unsigned char*>(photo.data()),
                           static_cast<int>(photo.size()));
    Pump();
    ASSERT_EQ(1u, chat.received().size());
    ASSERT_TRUE(chat.received()[0].record);
    const auto message = chat.received()[0].record->mediaMessage();
    ASSERT_TRUE(message);
    auto* image = dynamic_cast<TesselImageObject*>(message->mediaObject.get());
    ASSERT_NE(nullptr, image);
    // The full image must match the file byte for byte, so it may not be re-encoded on the way.
    EXPECT_EQ(SharingBytes(photo.begin(), photo.end()), image->imageData);
    // The thumbnail is an encoded image, so it is decoded to read its size; 22 pixels is the
    // fifth-size width expected for this icon.
    const auto thumb = SharingImage::Decode(message->thumbData.data(), message->thumbData.size());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(22u, thumb->width());
}
