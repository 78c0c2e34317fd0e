/*
 * Plays the other side of an app's URL and record exchanges. Install points the schemes at OnUrl,
 * which keeps what arrived and then sends at most one answer: an oauth URL for a sign-in or a
 * response record for a share. Records leave through Leave, which stores the record and then opens
 * the app. The handlers capture this, so the object must not move and its destructor removes them.
 */
#include "FakeTesselApp.h"

#include "AppCommunicate.h"
#include "SharingUrlDispatcher.h"
#include "TesselApi.h"

FakeTesselApp::FakeTesselApp(std::string appId) : m_appId(std::move(appId)) {}

FakeTesselApp::~FakeTesselApp()
{
    Uninstall();
}

void FakeTesselApp::Install(bool supportsApi)
{
    SharingUrlDispatcher::SetHandler("vellum", [this](const std::string& url) { OnUrl(url); });
    // Installing again with false also takes away a handler set by an earlier call.
    if (supportsApi)
        SharingUrlDispatcher::SetHandler("tessel", [this](const std::string& url) { OnUrl(url); });
    else
        SharingUrlDispatcher::RemoveHandler("tessel");
}

void FakeTesselApp::Uninstall()
{
    SharingUrlDispatcher::RemoveHandler("vellum");
    SharingUrlDispatcher::RemoveHandler("tessel");
}

void FakeTesselApp::SetAuthAnswer(AuthAnswer answer, std::string code, std::string reason)
{
    m_authAnswer = answer;
    m_code = std::move(code);
    m_reason = std::move(reason);
}

void FakeTesselApp::SetShareResult(int32_t result, bool answerShares)
{
    m_shareResult = result;
    m_answerShares = answerShares;
}

void FakeTesselApp::OnUrl(const std::string& url)
{
    Received got;
    got.url = url;
    got.query = TesselApi::parseURLParams(url);
    const std::string route = "vellum://app/" + m_appId + "/";
    const bool ours = url.compare(0, route.size(), route) == 0;
    const std::string path = ours ? url.substr(route.size()) : std::string();
    if (path.compare(0, 8, "sendreq/") == 0 || path.compare(0, 9, "sendresp/") == 0)
        got.record = AppCommunicate::appCommunicateDataForAppID(m_appId);
    // Kept before the answer is chosen, so the test sees the URL even when the script is silent.
    m_received.push_back(got);

    if (path.compare(0, 5, "auth/") == 0) {
        auto state = got.query.find("state");
        AnswerAuth(state == got.query.end() ? std::string() : state->second);
    } else if (got.record && got.record->command == kTesselCmdAuthRequest) {
        // A sign-in without a state is still answered, with an empty state.
        auto auth = got.record->authRequest();
        AnswerAuth(auth && auth->state ? *auth->state : std::string());
    } else if (got.record && m_answerShares &&
               (got.record->command == kTesselCmdMediaMessage || got.record->command == kTesselCmdTextMessage) &&
               !got.record->returnFromApp) {
        SendResponse(kTesselCmdSendMessageResp, m_shareResult);
    }
}

void FakeTesselApp::AnswerAuth(const std::string& state)
{
    std::string url = m_appId + "://oauth?";
    // With code "abc", state "s1" and no reason the URL ends in "oauth?code=abc&state=s1". Silent
    // returns before anything is opened.
    switch (m_authAnswer) {
    case AuthAnswer::Silent: return;
    case AuthAnswer::Code: url += "code=" + m_code + "&"; break;
    case AuthAnswer::Deny: url += "code=authdeny&"; break;
    case AuthAnswer::NoCode: break;
    }
    url += "state=" + state;
    if (!m_reason.empty())
        url += "&reason=" + m_reason;
    SharingUrlDispatcher::openURL(url);
}

bool FakeTesselApp::Leave(AppCommunicateData& record)
{
    // The record must be in place before the app is opened to read it; if storing fails, the app
    // is not opened.
    return AppCommunicate::setAppCommunicateData(&record, m_appId) && OpenApp();
}

bool FakeTesselApp::SendGetMessageRequest(const TesselText& account, const TesselText& openID)
{
    AppCommunicateData record;
    record.conversationAccount = account;
    GetMessageFromTesselReq req;
    req.openID = openID;
    return record.ReqToData(req) && Leave(record);
}

bool FakeTesselApp::SendShowMessage(const std::string& extInfo, const TesselText& openID, const SharingBytes& fileData)
{
    AppCommunicateData record;
    TesselMediaInternalMessage message;
    message.objectType = kTesselObjAppExtend;
    message.extInfo = extInfo;
    message.fileData = fileData;
    ShowMessageFromTesselReq req;
    req.openID = openID;
    return record.ReqToData(req, &message) && Leave(record);
}

bool FakeTesselApp::SendLaunch(const TesselText& openID)
{
    AppCommunicateData record;
    LaunchFromTesselReq req;
    req.openID = openID;
    return record.ReqToData(req) && Leave(record);
}

bool FakeTesselApp::SendResponse(uint32_t command, int32_t result)
{
    AppCommunicateData record;
    record.returnFromApp = true;
    record.result = result;
    record.MakeCommand(command);
    return Leave(record);
}

bool FakeTesselApp::OpenApp()
{
    return SharingUrlDispatcher::openURL(m_appId + "://");
}
