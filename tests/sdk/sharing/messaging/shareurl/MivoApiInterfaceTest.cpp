/*
 * Exercises the host's side of the sharing API against a fake messaging app, from checking and
 * sending a request to taking the answer that comes back as a URL. A typical test registers a URL
 * scheme, sends through MivoApiInterface, calls Pump so that opened URLs are delivered, and then
 * reads what the fake received. URLs meant for the host go through handleOpenURL, which turns them
 * into calls on a recording delegate. The datastore, the pasteboards, the log and the app info are
 * shared state, so tables of cases clear or replace what an earlier row left behind.
 */
#include "ShareFixture.h"

#include "MivoApiInterface.h"
#include "FakeMivoSignOnApp.h"
#include "MivoArrayPasteboard.h"
#include "MivoOpenApiUtility.h"
#include "MivoPasteboardMgr.h"
#include "MivoPluginMetadata.h"
#include "SharingAppInfo.h"
#include "SharingPasteboard.h"
#include "TempDir.h"

#include <functional>

namespace {

// Keeps what handleOpenURL hands over so that a test can check it afterwards. Assigning a fresh
// RecordingDelegate forgets everything, which is how the table of incoming URLs starts each row
// from zero.
struct RecordingDelegate : MivoApiInterfaceDelegate
{
    void onReq(MivoBaseReq& req) override
    {
        // The type is recorded for every request, while a message is kept only from a show
        // request. A later show request replaces the earlier one in shown.
        reqs.push_back(req.type);
        if (auto* show = dynamic_cast<ShowMessageFromMivoReq*>(&req))
            shown = show->message;
    }
    void onResp(MivoBaseResp& resp) override
    {
        // The response is copied because the reference need not stay valid after this call. A
        // response of another class leaves no trace.
        if (auto* send = dynamic_cast<SendMessageToMivoResp*>(&resp))
            sends.push_back(*send);
    }
    std::vector<int> reqs;
    std::shared_ptr<MivoApiObject> shown;
    std::vector<SendMessageToMivoResp> sends;
};

// Adds nothing to its base, so it can only be told apart by an exact class check. sendReq answers
// 5 for it and logs the object type as the cause, not the text it lacks.
class SubText : public MivoApiTextObject
{
};

// Counterpart of SubText: a subclass of the link object is accepted, so the class check for links
// has to let derived classes through.
class SubLink : public MivoApiURLObject
{
};

std::shared_ptr<SendMessageToMivoReq> TextReq(const std::string& text = "hi")
{
    return SendMessageToMivoReq::reqWithContent(MivoApiTextObject::objectWithText(text));
}

// The plug-in records on the registry pasteboard.
std::vector<std::shared_ptr<MivoPluginMetadata>> Registered()
{
    // A registry that does not exist gives an empty list. An empty entry stays in the list as null
    // instead of being skipped, so the size equals the number of entries on the pasteboard and
    // callers test the pointer before using it.
    std::vector<std::shared_ptr<MivoPluginMetadata>> records;
    const auto board = MivoPasteboardMgr::instance().getArrayPasteboardByName(
        std::string(MivoApiDatastore::kRegisterAppPluginPasteboard));
    if (!board)
        return records;
    if (const auto entries = board->objectArray())
        for (const auto& entry : *entries)
            records.push_back(entry ? entry->as<MivoPluginMetadata>() : nullptr);
    return records;
}

} // namespace

class MivoApiInterfaceTest : public ShareFixture
{
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        // Registration copies these values into the plug-in record, and
        // RegistrationPublishesThePluginRecord compares against them, so both have to change
        // together.
        info.WriteFile("info.json", R"({"CFBundleIdentifier":"com.example.game","CFBundleVersion":"3",
            "CFBundleDisplayName":"Game","CFBundleIconFiles":["Icon.png"]})");
        SharingAppInfo::UseInfoFile(info.File("info.json"));
    }
    void TearDown() override
    {
        SharingAppInfo::UseInfoFile("");
        ShareFixture::TearDown();
    }

    // Meets the conditions that SendChecksRunInOrder covers: app installed, API supported, scheme
    // registered. A refusal after this call therefore comes from the request or response itself.
    void InstallAndRegister()
    {
        app.Install();
        MivoApi::registerPluginWithId(std::string(kHostScheme));
    }

    TempDir info;
    RecordingDelegate delegate;
    // One entry per URL that reached the scheme handler, holding what handleOpenURL returned. A
    // value of {true} means that exactly one URL arrived and was taken.
    std::vector<bool> handled;
};

// The absent row breaks two conditions at once, no app and no API, and still expects
// kSendNotInstalled, which shows that the installation check comes first. The other refusals break
// one condition each.
TEST_F(MivoApiInterfaceTest, SendChecksRunInOrder)
{
    struct Case
    {
        const char* name;
        bool installed;
        bool api;
        bool registered;
        int result;
    };
    const Case cases[] = {
        {"absent", false, false, true, MivoApi::kSendNotInstalled},
        {"no api", true, false, true, MivoApi::kSendApiNotSupported},
        {"unregistered", true, true, false, MivoApi::kSendNotRegistered},
        {"sent", true, true, true, MivoApi::kSendOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows set a scheme, so without this the unregistered row would find one and be
        // sent.
        Reset();
        if (c.installed)
            app.Install(c.api);
        else
            app.Uninstall();
        if (c.registered)
            MivoApiDatastore::instance().setScheme(std::string(kHostScheme));
        // An image is used because its bytes travel on the large-data pasteboard. A text share
        // leaves that pasteboard untouched, so the sent row could not find it.
        const auto req = SendMessageToMivoReq::reqWithContent(
            MivoApiImageObject::objectWithData(SharingBytes(4, 1), std::nullopt, std::nullopt, std::nullopt));
        EXPECT_EQ(c.result, MivoApiInterface::sendReq(req.get()));
        // Only a share that is sent touches the large-data pasteboard.
        EXPECT_EQ(c.result == MivoApi::kSendOk,
                  SharingPasteboard::pasteboardWithName(MivoApiDatastore::kApiLargeDataPasteboard, false).has_value());
        Pump();
        EXPECT_EQ(c.result == MivoApi::kSendOk ? 1u : 0u, app.received().size());
    }
}

// Three kinds of refusal are told apart: -1 for a request that is null or has the wrong class or
// type and is refused without a log line, 4 for a request without an object, and 5 for an object
// of the wrong class or with content outside the limits.
TEST_F(MivoApiInterfaceTest, RequestsOfTheWrongKindOrContent)
{
    InstallAndRegister();
    using Make = std::function<std::shared_ptr<MivoBaseReq>()>;
    struct Case
    {
        const char* name;
        Make make;
        int result;
        const char* log;
    };
    const Case cases[] = {
        {"absent", [] { return nullptr; }, -1, nullptr},
        {"type changed",
         [] {
             auto r = TextReq();
             r->type = 2;
             return r;
         },
         -1, nullptr},
        {"another class with type 1",
         [] {
             // The number is that of a send request but the class is not. A check of the type
             // field alone would let this through.
             auto r = ShowMessageFromMivoReq::reqWithContent(nullptr);
             r->type = 1;
             return r;
         },
         -1, nullptr},
        {"no object", [] { return SendMessageToMivoReq::reqWithContent(nullptr); }, 4, "param error: nil object"},
        {"text subclass", [] { return SendMessageToMivoReq::reqWithContent(std::make_shared<SubText>()); }, 5,
         "param error: illegal object type"},
        {"result object", [] { return SendMessageToMivoReq::reqWithContent(std::make_shared<MivoApiResultObject>()); },
         5, "param error: illegal object type"},
        {"text too long", [] { return TextReq(std::string(1537, 'a')); }, 5, "param error: illegal object param"},
        {"news title 129",
         [] {
             // The address is valid and the title is one character over the limit of 128, so the
             // title is the only reason to refuse.
             return SendMessageToMivoReq::reqWithContent(MivoApiNewsObject::objectWithURL(
                 std::string("http://127.0.0.1/"), std::string(129, 't'), std::nullopt, std::nullopt));
         },
         5, "param error: illegal object param"},
        {"link subclass",
         [] {
             auto link = std::make_shared<SubLink>();
             link->url = "http://127.0.0.1/";
             link->title = "t";
             return SendMessageToMivoReq::reqWithContent(link);
         },
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log counts are checked per row, so the lines of the previous row have to go first.
        VarnholtLog::Reset();
        const std::shared_ptr<MivoBaseReq> req = c.make();
        EXPECT_EQ(c.result, MivoApiInterface::sendReq(req.get()));
        if (c.log)
            EXPECT_TRUE(Logged(c.log));
        else
            EXPECT_EQ(0u, LogCount());
        // The converter's own line comes first.
        const std::pair<const char*, const char*> converterLines[] = {
            {"news title 129", "param error: title is too long"}, {"text too long", "param error: text is too long"}};
        // In these two rows the converter logs the exact cause and sendReq then adds its general
        // line. For the 1537 character text the log holds "text is too long" first and "illegal
        // object param" second, two lines in all.
        for (const auto& [name, line] : converterLines)
            if (std::string(c.name) == name) {
                ASSERT_EQ(2u, LogCount());
                EXPECT_NE(std::string::npos, VarnholtLog::Lines()[0].find(line));
            }
    }
}

// A host may only answer requests that the messaging app made. The answer to a share travels the
// other way, so sendResp refuses it with -1, as it does null.
TEST_F(MivoApiInterfaceTest, ResponsesToTheMessagingApp)
{
    InstallAndRegister();
    const auto show = ShowMessageFromMivoResp::respWithResult(std::string("0"), std::nullopt);
    EXPECT_EQ(0, show->type);
    EXPECT_EQ(MivoApi::kSendIllegalObject, MivoApiInterface::sendResp(show.get()));
    const auto get = GetMessageFromMivoResp::respWithContent(MivoApiTextObject::objectWithText(std::string("hi")));
    EXPECT_EQ(MivoApi::kSendOk, MivoApiInterface::sendResp(get.get()));
    // Only the get response was sent. A count of one after delivery also proves that the refused
    // show response did not reach the app.
    Pump();
    ASSERT_EQ(1u, app.received().size());
    EXPECT_EQ("responsefromapp", app.received()[0].query.at("messagetype"));

    const auto send = SendMessageToMivoResp::respWithResult(std::string("0"), std::nullopt);
    EXPECT_EQ(-1, MivoApiInterface::sendResp(send.get()));
    EXPECT_EQ(-1, MivoApiInterface::sendResp(nullptr));
    // Changing the number does not help: the class is still that of a share answer, and sendResp
    // looks at both.
    auto wrongClass = SendMessageToMivoResp::respWithResult(std::nullopt, std::nullopt);
    wrongClass->type = 1;
    EXPECT_EQ(-1, MivoApiInterface::sendResp(wrongClass.get()));
}

TEST_F(MivoApiInterfaceTest, ShareIsAnsweredOnTheRegisteredScheme)
{
    InstallAndRegister();
    // Stands in for the host's own URL entry point. It is installed before the share goes out, so
    // it is in place when Pump delivers the answer.
    SharingUrlDispatcher::SetHandler(kHostScheme, [this](const std::string& url) {
        handled.push_back(MivoApiInterface::handleOpenURL(url, &delegate));
    });
    app.ScriptAnswer("0");
    // The temporary request lives until the end of the full expression, so the raw pointer is
    // valid for the duration of sendReq.
    EXPECT_EQ(0, MivoApiInterface::sendReq(TextReq().get()));
    Pump();
    ASSERT_EQ(1u, app.received().size());
    // Base64 of "hi", the default text of TextReq.
    EXPECT_EQ("aGk=", app.received()[0].query.at("file_data"));
    EXPECT_EQ(std::vector<bool>{true}, handled);
    ASSERT_EQ(1u, delegate.sends.size());
    EXPECT_EQ(2, delegate.sends[0].type);
    EXPECT_EQ(MivoText("0"), delegate.sends[0].result);
    EXPECT_FALSE(delegate.sends[0].errorDescription.has_value());
}

TEST_F(MivoApiInterfaceTest, IncomingUrls)
{
    MivoApiDatastore::instance().setScheme(std::string(kHostScheme));
    struct Case
    {
        const char* url;
        bool handled;
        size_t sends;
        std::vector<int> reqs;
    };
    // The scheme is compared without regard to case, as the second row shows. An answer needs a
    // query to count, and a request is recognised by its path: pick asks for content, view brings
    // some.
    const Case cases[] = {
        {"Mivo0000002A://response_from_mivo?error=0", true, 1, {}},
        {"mivo0000002a://response_from_mivo?error=-4", true, 1, {}},
        {"Mivo0000002A://response_from_mivo", false, 0, {}},
        // Someone else's scheme: not the messaging app answering this host.
        {"Mivo0000002B://response_from_mivo?error=0", false, 0, {}},
        {"varnholt42://response_from_mivo?error=0", false, 0, {}},
        {"Mivo0000002A://request_from_mivo/pick?a=1", true, 0, {kMivoReqGetMessage}},
        {"Mivo0000002A://arborapp/x/0?generalpastboard=1", false, 0, {}},
        {"Mivo0000002A://request_from_mivo/view?file_type=text&file_data=aGk=", true, 0, {kMivoReqShowMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Each row counts from zero. After the loop the delegate still holds the last row, and the
        // checks on shown below rely on that row being the view request.
        delegate = RecordingDelegate();
        EXPECT_EQ(c.handled, MivoApiInterface::handleOpenURL(std::string(c.url), &delegate));
        EXPECT_EQ(c.sends, delegate.sends.size());
        EXPECT_EQ(c.reqs, delegate.reqs);
    }
    ASSERT_TRUE(delegate.shown && delegate.shown->isMemberOfClass<MivoApiTextObject>());
    EXPECT_EQ(MivoText("hi"), static_cast<const MivoApiTextObject&>(*delegate.shown).text);

    // With the datastore destroyed no scheme is registered, so the very URL that the first row
    // accepted is now refused.
    MivoApiDatastore::destroy();
    EXPECT_FALSE(MivoApiInterface::handleOpenURL(std::string("Mivo0000002A://response_from_mivo?error=0"), &delegate))
        << "nothing counts before a scheme is registered";
}

TEST_F(MivoApiInterfaceTest, AnswerFromTheFakeViaRequestFromMivo)
{
    InstallAndRegister();
    SharingUrlDispatcher::SetHandler(kHostScheme, [this](const std::string& url) {
        handled.push_back(MivoApiInterface::handleOpenURL(url, &delegate));
    });
    // The request starts in the messaging app this time, so the delegate gets onReq and no share
    // has to be sent first.
    ASSERT_TRUE(FakeMivoApp::SendRequest(kHostScheme, "/pick", {{"a", "1"}}));
    Pump();
    EXPECT_EQ(std::vector<bool>{true}, handled);
    EXPECT_EQ(std::vector<int>{kMivoReqGetMessage}, delegate.reqs);
}

TEST_F(MivoApiInterfaceTest, RegistrationPublishesThePluginRecord)
{
    MivoApi::registerPluginWithId(std::string(kHostScheme));
    // Setting the app id publishes nothing: the registry below still holds the single record from
    // the plug-in registration.
    MivoApi::registerMivoConnectAppId(std::string("42"));
    EXPECT_EQ(MivoText(kHostScheme), MivoApiDatastore::instance().scheme());
    EXPECT_EQ(MivoText("42"), MivoApiDatastore::instance().appId());
    auto records = Registered();
    ASSERT_EQ(1u, records.size());
    ASSERT_NE(nullptr, records[0]);
    EXPECT_EQ(1, records[0]->ApiVersion);
    EXPECT_EQ(MivoText(kHostScheme), records[0]->scheme);
    EXPECT_EQ(MivoText("com.example.game"), records[0]->bundleIdentifier);
    EXPECT_EQ(MivoText("3"), records[0]->version);
    EXPECT_EQ(MivoText("Game"), records[0]->displayName);
    ASSERT_TRUE(records[0]->iconFiles.has_value());
    EXPECT_EQ(1u, records[0]->iconFiles->count("Icon.png"));

    // Registering again replaces the record of the same bundle.
    MivoApi::registerPluginWithId(std::string("Mivo0000002B"));
    records = Registered();
    ASSERT_EQ(1u, records.size());
    ASSERT_NE(nullptr, records[0]);
    EXPECT_EQ(MivoText("Mivo0000002B"), records[0]->scheme);
}

TEST_F(MivoApiInterfaceTest, IconsComeFromTheFirstListThatNamesAny)
{
    struct Case
    {
        const char* info;
        std::vector<std::string> icons;
    };
    // The first list that yields icons wins and the lists are not merged: an empty
    // CFBundleIconFiles falls through to "Icon files", and CFBundleIconFile hides "Icon file". In
    // the second row NoDot has no dot and missing.png gives no icon, so Icon.png.bak is taken,
    // although the first row leaves it out.
    const Case cases[] = {
        {R"({"CFBundleIdentifier":"com.example.game","CFBundleIconFiles":["Icon.png","Icon@2x.png","Icon.png.bak"]})",
         {"Icon.png", "Icon@2x.png"}},
        {R"({"CFBundleIdentifier":"com.example.game","CFBundleIconFiles":["NoDot","missing.png","Icon.png.bak"]})",
         {"Icon.png.bak"}},
        {R"({"CFBundleIdentifier":"com.example.game","CFBundleIconFiles":[],"Icon files":["Icon@2x.png"]})",
         {"Icon@2x.png"}},
        {R"({"CFBundleIdentifier":"com.example.game","CFBundleIconFile":"Icon.png","Icon file":"Icon@2x.png"})",
         {"Icon.png"}},
        // Names without a dot leave only the bundle's "icon.png", which this
        // bundle does not have.
        {R"({"CFBundleIdentifier":"com.example.game","CFBundleIconFiles":["Icon","Other"]})", {}},
        {R"({"CFBundleIdentifier":"com.example.game"})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        info.WriteFile("icons.json", c.info);
        SharingAppInfo::UseInfoFile(info.File("icons.json"));
        MivoApi::registerPluginWithId(std::string(kHostScheme));
        const auto records = Registered();
        // Every row keeps the same bundle identifier, so each registration replaces the record and
        // the count stays at one.
        ASSERT_EQ(1u, records.size());
        // The icon map is present even when it holds no icon, as in the last two rows.
        ASSERT_TRUE(records[0] && records[0]->iconFiles);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : *records[0]->iconFiles) {
            names.push_back(name);
            EXPECT_FALSE(bytes.empty());
        }
        EXPECT_EQ(c.icons, names);
    }
}

// The identifiers sit in the query, so the log line has to stop at the path. A null URL is refused
// as well but adds no line, hence the count of one.
TEST_F(MivoApiInterfaceTest, UrlNoAppTakesIsLoggedWithoutItsIds)
{
    EXPECT_EQ(MivoOpenApiUtility::kNotOpened, MivoOpenApiUtility::openURL(std::string(
                                                  "mmivoapi://share/to_fri?openId=OPENID7&uin=UIN7&file_data=aGk=")));
    EXPECT_EQ(MivoOpenApiUtility::kNotOpened, MivoOpenApiUtility::openURL(std::nullopt));
    ASSERT_EQ(1u, LogCount());
    EXPECT_TRUE(Logged("unable to open url:mmivoapi://share/to_fri"));
    EXPECT_FALSE(Logged("OPENID7"));
    EXPECT_FALSE(Logged("UIN7"));
}

TEST_F(MivoApiInterfaceTest, OpeningTheAppAndItsStoreAddress)
{
    EXPECT_FALSE(MivoApiInterface::isMivoInstalled());
    EXPECT_FALSE(MivoApiInterface::openMivo());
    // Installed but without the API: opening the app still works, since only sharing needs API
    // support.
    app.Install(false);
    EXPECT_TRUE(MivoApiInterface::isMivoInstalled());
    EXPECT_FALSE(MivoApiInterface::isMivoSupportApi());
    MivoApiDatastore::instance().setScheme(std::string(kHostScheme));
    EXPECT_TRUE(MivoApiInterface::openMivo());
    Pump();
    ASSERT_EQ(1u, app.received().size());
    EXPECT_EQ("mmivo://sourceScheme=Mivo0000002A", app.received()[0].url);
    EXPECT_EQ(0u, MivoApiInterface::getMivoInstallUrl().rfind("https://", 0));
}

// Both fakes hold the same probe, which stays up as long as one of them needs it. Turning the
// share side on and off must not take down what the sign-on side put there; once the sign-on app
// is uninstalled, the share side alone decides.
TEST_F(MivoApiInterfaceTest, SignOnAndShareFakesShareTheGeneralPasteboardProbe)
{
    FakeMivoSignOnApp signOn;
    signOn.Install(true);
    app.Install();
    app.SetReadsGeneralPasteboard(true);
    app.SetReadsGeneralPasteboard(false);
    EXPECT_TRUE(MivoApiDatastore::instance().isMivoSupportApiGeneralPastboard()) << "still the sign-on side's";
    app.Uninstall();
    EXPECT_TRUE(MivoApiDatastore::instance().isMivoSupportApiGeneralPastboard());
    signOn.Uninstall();
    app.SetReadsGeneralPasteboard(true);
    EXPECT_TRUE(MivoApiDatastore::instance().isMivoSupportApiGeneralPastboard());
    app.SetReadsGeneralPasteboard(false);
    EXPECT_FALSE(MivoApiDatastore::instance().isMivoSupportApiGeneralPastboard());
}
