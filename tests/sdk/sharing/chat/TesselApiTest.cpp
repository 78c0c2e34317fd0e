/*
 * Drives TesselApi in both directions against a fake chat app. Requests and responses leave as
 * opened URLs, some with a record beside them, and answers come back on the app's own scheme "A".
 * A handler set up for that scheme feeds each URL to handleOpenURL, so a single Pump can carry a
 * request out and bring its answer to the Recorder. Some tests call handleOpenURL directly and so
 * check how a URL is judged without the round trip.
 */
#include "AppCommunicate.h"
#include "ChatFixture.h"
#include "FakeTesselApp.h"
#include "TesselApi.h"

namespace {

// Keeps what the delegate was told as plain values, because requests and responses arrive by
// reference and are checked after the callback has returned. Every response adds an errCode and
// every request an openID, even when its type matches none of the casts and adds no name.
struct Recorder : TesselApiDelegate
{
    void onReq(BaseReq& req) override
    {
        if (dynamic_cast<ShowMessageFromTesselReq*>(&req))
            reqs.push_back("show");
        else if (dynamic_cast<GetMessageFromTesselReq*>(&req))
            reqs.push_back("get");
        else if (dynamic_cast<LaunchFromTesselReq*>(&req))
            reqs.push_back("launch");
        openIDs.push_back(req.openID.value_or("<none>"));
        // The extra text is taken only when the shown message carries an app-extend object; with
        // another media object the earlier extInfo stays.
        if (auto* show = dynamic_cast<ShowMessageFromTesselReq*>(&req))
            if (auto* extend = dynamic_cast<TesselAppExtendObject*>(show->message.mediaObject.get()))
                extInfo = extend->extInfo.value_or("");
    }
    void onResp(BaseResp& resp) override
    {
        errCodes.push_back(resp.errCode);
        if (auto* auth = dynamic_cast<SendAuthResp*>(&resp)) {
            resps.push_back("auth");
            code = auth->code;
            state = auth->state;
            errStr = auth->errStr;
        } else if (dynamic_cast<SendMessageToTesselResp*>(&resp)) {
            resps.push_back("share");
        } else if (dynamic_cast<PayResp*>(&resp)) {
            resps.push_back("pay");
        }
    }
    std::vector<std::string> reqs, resps, openIDs;
    std::vector<int32_t> errCodes;
    TesselText code, state, errStr;
    std::string extInfo;
};

class TesselApiTest : public ChatFixture
{
protected:
    // The base set-up has to come first, because it resets the URL dispatcher and would wipe a
    // handler installed earlier. Registering "A" also precedes each test body, since incoming URLs
    // are accepted by that scheme.
    void SetUp() override
    {
        ChatFixture::SetUp();
        TesselApi::Reset();
        ASSERT_TRUE(TesselApi::registerApp(std::string("A")));
        // The app itself: whatever the chat app opens on "A" is handed to the SDK.
        SharingUrlDispatcher::SetHandler(
            "A", [this](const std::string& url) { handled.push_back(TesselApi::handleOpenURL(url, &delegate)); });
    }
    void TearDown() override
    {
        TesselApi::Reset();
        ChatFixture::TearDown();
    }
    // Several rounds are run so that work posted during one of them, such as the chat app's answer
    // to a request, can be carried out by the next.
    static void Pump()
    {
        for (int i = 0; i < 4; ++i)
            SdkRunLoop::Main().RunDue();
    }
    // The fixed state "vellum" lets tests check that the same value appears in the outgoing URL
    // and comes back with the answer.
    static std::unique_ptr<SendAuthReq> Auth(const TesselText& scope)
    {
        auto req = std::make_unique<SendAuthReq>();
        req->scope = scope;
        req->state = "vellum";
        return req;
    }

    // The handler passes the address of this member, so a test that needs a clean record assigns a
    // new Recorder to it instead of supplying another object.
    Recorder delegate;
    std::vector<bool> handled;
    FakeTesselApp chat{"A"};
};

} // namespace

TEST_F(TesselApiTest, SignInRepliesBecomeAuthResponses)
{
    // A URL without a code is answered with -1 and the code "authdeny" with -4, and neither hands
    // a code to the delegate. In the last row code=a=b yields "a", the second code replaces it
    // with "c", and code=d is ignored because it follows the #.
    struct Case
    {
        const char* url;
        int32_t errCode;
        TesselText code;
        TesselText state;
        TesselText reason;
    } cases[] = {
        {"A://oauth?code=abc&state=xyz&reason=r", 0, std::string("abc"), std::string("xyz"), std::string("r")},
        {"A://oauth", -1, std::nullopt, std::nullopt, std::nullopt},
        {"A://oauth?state=s", -1, std::nullopt, std::string("s"), std::nullopt},
        {"A://oauth?code=authdeny", -4, std::nullopt, std::nullopt, std::nullopt},
        {"A://oauth?code=a=b&code=c#code=d", 0, std::string("c"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Recorder one;
        EXPECT_TRUE(TesselApi::handleOpenURL(c.url, &one)) << c.url;
        ASSERT_EQ(1u, one.errCodes.size()) << c.url;
        EXPECT_EQ(c.errCode, one.errCodes[0]) << c.url;
        EXPECT_EQ(c.code, one.code) << c.url;
        EXPECT_EQ(c.state, one.state) << c.url;
        EXPECT_EQ(c.reason, one.errStr) << c.url;
    }
}

TEST_F(TesselApiTest, UrlsThatAreNotOursOrHaveNoDelegate)
{
    struct Case
    {
        const char* url;
        bool withDelegate;
        bool taken;
        size_t calls;
    } cases[] = {
        {"A://oauth?code=abc", false, false, 0},
        {"B://oauth?code=abc", true, false, 0},
        {"a://oauth?code=abc", true, false, 0},
        {"A://pay/", true, false, 0},
        {"A://pay/?ret=-2", true, true, 1},
        {"A://", true, false, 0},
        {"", true, false, 0},
    };
    for (const Case& c : cases) {
        Recorder one;
        EXPECT_EQ(c.taken, TesselApi::handleOpenURL(c.url, c.withDelegate ? &one : nullptr)) << c.url;
        EXPECT_EQ(c.calls, one.errCodes.size() + one.reqs.size()) << c.url;
    }
}

TEST_F(TesselApiTest, SignInTravelsByUrlFromIos7AndAsRecordBefore)
{
    chat.Install();
    chat.SetAuthAnswer(FakeTesselApp::AuthAnswer::Silent);
    // Below version 7 the request travels as a record and the URL only announces it; from 7.0 on,
    // scope and state are escaped into the URL itself. The silent answer keeps replies out of the
    // way.
    SharingDevice::SetSystemVersion("6.9.1");
    ASSERT_TRUE(TesselApi::sendReq(Auth(std::string("snsapi_userinfo,snsapi_friend,snsapi_message"))));
    Pump();
    ASSERT_EQ(1u, chat.received().size());
    EXPECT_EQ("vellum://app/A/sendreq/?", chat.received()[0].url);
    ASSERT_TRUE(chat.received()[0].record);
    EXPECT_EQ(uint32_t(kTesselCmdAuthRequest), chat.received()[0].record->command);

    chat.ClearReceived();
    SharingDevice::SetSystemVersion("7.0");
    ASSERT_TRUE(TesselApi::sendReq(Auth(std::string("snsapi_userinfo,snsapi_friend,snsapi_message"))));
    // This is checked before the Pump, so the fake has had no chance to take a record away and
    // hide that one was written.
    EXPECT_FALSE(AppCommunicate::propertyListForAllApp());
    Pump();
    ASSERT_EQ(1u, chat.received().size());
    EXPECT_EQ("vellum://app/A/auth/?scope=snsapi_userinfo%2Csnsapi_friend%2Csnsapi_message&state=vellum",
              chat.received()[0].url);

    EXPECT_FALSE(TesselApi::sendReq(Auth(std::string())));
    EXPECT_FALSE(TesselApi::sendReq(Auth(std::nullopt)));
    EXPECT_FALSE(TesselApi::sendReq(nullptr));
    // The count is still the two accepted sends, which shows that the three refused requests
    // opened nothing.
    EXPECT_EQ(2u, SharingUrlDispatcher::OpenedURLs().size());
}

TEST_F(TesselApiTest, FakeAnswersSignInByTheAppsScheme)
{
    chat.Install();
    struct Case
    {
        FakeTesselApp::AuthAnswer answer;
        int32_t errCode;
    } cases[] = {{FakeTesselApp::AuthAnswer::Code, 0},
                 {FakeTesselApp::AuthAnswer::Deny, -4},
                 {FakeTesselApp::AuthAnswer::NoCode, -1}};
    for (const Case& c : cases) {
        // The delegate is shared by all rows; without this reset the second row would find two
        // error codes and fail the size check.
        delegate = Recorder();
        chat.SetAuthAnswer(c.answer, "abc");
        ASSERT_TRUE(TesselApi::sendReq(Auth(std::string("snsapi_userinfo"))));
        Pump();
        ASSERT_EQ(1u, delegate.errCodes.size());
        EXPECT_EQ(c.errCode, delegate.errCodes[0]);
        // The state is returned with a denial and with a missing code too, so an app can match any
        // of these answers to its request.
        EXPECT_EQ("vellum", delegate.state.value_or(""));
    }
}

TEST_F(TesselApiTest, ShareIsAnsweredByAResponseRecord)
{
    chat.Install();
    // The fake's result must arrive unchanged as the errCode: 0 for a completed share and -2 as
    // the failing case.
    for (int32_t result : {0, -2}) {
        delegate = Recorder();
        chat.SetShareResult(result);
        auto req = std::make_unique<SendMessageToTesselReq>();
        auto extend = TesselAppExtendObject::object();
        extend->extInfo = "invite";
        req->message.mediaObject = extend;
        req->message.title = "t";
        req->scene = 1;
        ASSERT_TRUE(TesselApi::sendReq(std::unique_ptr<BaseReq>(std::move(req))));
        Pump();
        ASSERT_EQ((std::vector<std::string>{"share"}), delegate.resps);
        EXPECT_EQ(result, delegate.errCodes[0]);
        const auto& record = chat.received().back().record;
        ASSERT_TRUE(record);
        EXPECT_EQ(uint32_t(kTesselCmdMediaMessage), record->command);
        EXPECT_EQ(1, record->scene);
    }
}

TEST_F(TesselApiTest, ConversationAccountReachesOnlyTheNextResponse)
{
    chat.Install();
    ASSERT_TRUE(chat.SendGetMessageRequest(std::string("X"), std::string("o")));
    Pump();
    ASSERT_EQ((std::vector<std::string>{"get"}), delegate.reqs);
    EXPECT_EQ("o", delegate.openIDs[0]);
    // The account that came with the request is held by TesselApi so that the app's reply can be
    // tied to the same conversation without the app passing it along.
    EXPECT_EQ("X", TesselApi::conversationAccount().value_or(""));

    GetMessageFromTesselResp resp;
    resp.bText = true;
    resp.text = "hello";
    // The response is passed as a plain pointer to a local object and the caller keeps it, which
    // is why the same object can be sent again below.
    ASSERT_TRUE(TesselApi::sendResp(&resp));
    Pump();
    ASSERT_TRUE(chat.received().back().record);
    EXPECT_EQ("X", chat.received().back().record->conversationAccount.value_or("<none>"));
    ASSERT_TRUE(TesselApi::sendResp(&resp));
    Pump();
    ASSERT_TRUE(chat.received().back().record);
    // The first response used the account up. If it were kept, this second reply would carry "X"
    // although no new request had named it.
    EXPECT_FALSE(chat.received().back().record->conversationAccount);
    EXPECT_EQ("vellum://app/A/sendresp/?", chat.received().back().url);
}

TEST_F(TesselApiTest, RecordsReachTheDelegateByCommand)
{
    chat.Install();
    ASSERT_TRUE(chat.SendShowMessage("invite", std::string("friend")));
    Pump();
    ASSERT_TRUE(chat.SendLaunch(std::nullopt));
    Pump();
    EXPECT_EQ((std::vector<std::string>{"show", "launch"}), delegate.reqs);
    EXPECT_EQ("invite", delegate.extInfo);
    EXPECT_EQ("friend", delegate.openIDs[0]);

    // Being handled does not depend on the command having a callback of its own: the bare numbers
    // 0 and 2030 are reported as handled just like the two named commands.
    struct Case
    {
        uint32_t command;
        bool handled;
    } cases[] = {{kTesselCmdTextMessage, true}, {kTesselCmdShowMessageResp, true}, {0, true}, {2030, true}};
    for (const Case& c : cases) {
        // The show and launch messages above have already added results, so the list is emptied to
        // make the size check count this response alone.
        handled.clear();
        ASSERT_TRUE(chat.SendResponse(c.command, 0));
        Pump();
        ASSERT_EQ(1u, handled.size()) << c.command;
        EXPECT_EQ(c.handled, handled[0]) << c.command;
    }

    // A media record whose object is no app-extension object.
    AppCommunicateData image;
    image.MakeCommand(kTesselCmdMediaMessage);
    TesselMediaInternalMessage internal;
    internal.objectType = kTesselObjImage;
    internal.mediaUrl = "http://127.0.0.1/x.png";
    image.MakeMediaInternalMessage(internal);
    // The record is stored directly, without the fake, and the bare URL adds nothing to it, so the
    // refusal below comes from the record's content.
    ASSERT_TRUE(AppCommunicate::setAppCommunicateData(&image, std::string("A")));
    EXPECT_FALSE(TesselApi::handleOpenURL("A://", &delegate));
    // Read once: the record is gone.
    EXPECT_FALSE(TesselApi::handleOpenURL("A://", &delegate));
}

TEST_F(TesselApiTest, InstallationAndVersion)
{
    EXPECT_FALSE(TesselApi::isTesselAppInstalled());
    EXPECT_FALSE(TesselApi::isTesselAppSupportApi());
    EXPECT_EQ("", TesselApi::getTesselAppSupportMaxApiVersion());
    EXPECT_FALSE(TesselApi::openTesselApp());
    // Being installed and supporting the API are separate answers: after Install(false) the app is
    // found but does not support the API.
    chat.Install(false);
    EXPECT_TRUE(TesselApi::isTesselAppInstalled());
    EXPECT_FALSE(TesselApi::isTesselAppSupportApi());
    chat.Install(true);
    EXPECT_EQ("1.0", TesselApi::getTesselAppSupportMaxApiVersion());
    // The supported version follows what is stored on this board: writing a property list with
    // version 1.5 changes the answer from 1.0 to 1.5, while getApiVersion still reports 1.3.
    auto board = SharingPasteboard::pasteboardWithName("tessel_sdk_infomation", true);
    ASSERT_TRUE(board);
    board->setData(*SharingPropertyList::WriteBinary(SharingPlistValue::Dictionary{{"version", "1.5"}}), "content");
    EXPECT_EQ("1.5", TesselApi::getTesselAppSupportMaxApiVersion());
    EXPECT_EQ("1.3", TesselApi::getApiVersion());
    EXPECT_TRUE(TesselApi::openTesselApp());

    // A registration without an id is refused, and the installation check keeps working
    // afterwards.
    EXPECT_FALSE(TesselApi::registerApp(std::nullopt));
    EXPECT_TRUE(TesselApi::isTesselAppInstalled());
}

TEST_F(TesselApiTest, QueryParsing)
{
    using Map = std::map<std::string, std::string>;
    // Values stay percent-encoded, so %41 does not become A, and a later duplicate wins. For
    // a=1=2&flag&=v the first piece keeps only the text between its two equals signs, "flag" is
    // dropped for having none, and the last piece is stored under an empty key.
    struct Case
    {
        const char* url;
        Map params;
    } cases[] = {
        {"A://x", Map{}},
        {"A://x?", Map{}},
        {"A://x?a=1&b=2", Map{{"a", "1"}, {"b", "2"}}},
        {"A://x?a=1&a=2", Map{{"a", "2"}}},
        {"A://x?a=1=2&flag&=v", Map{{"a", "1"}, {"", "v"}}},
        {"A://x?a=%41#b=2", Map{{"a", "%41"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.params, TesselApi::parseURLParams(c.url)) << c.url;
}

TEST_F(TesselApiTest, PaymentByUrl)
{
    chat.Install();
    PayReq pay;
    pay.partnerId = "p";
    pay.prepayId = "q r";
    pay.nonceStr = "n";
    pay.timeStamp = 42;
    pay.package = "Sign=WXPay";
    pay.sign = "s";
    ASSERT_TRUE(TesselApi::safeSendReq(&pay));
    Pump();
    ASSERT_EQ(1u, chat.received().size());
    // Each value is escaped on its own, so the = inside the package becomes %3D and the space in
    // the prepay id %20. The signType is added by the SDK; the request never set it.
    EXPECT_EQ("vellum://app/A/pay/?nonceStr=n&package=Sign%3DWXPay&partnerId=p&prepayId=q%20r&timeStamp=42&sign=s&"
              "signType=SHA1",
              chat.received()[0].url);
    // Only the signature is emptied while the other fields stay valid, so the refusal can be put
    // down to it.
    pay.sign = "";
    EXPECT_FALSE(TesselApi::safeSendReq(&pay));
    // safeSendReq refuses a sign-in request even though its scope is filled. The temporary owner
    // lives until the end of the full expression, so the raw pointer stays valid during the call.
    EXPECT_FALSE(TesselApi::safeSendReq(Auth(std::string("x")).get()));
}
