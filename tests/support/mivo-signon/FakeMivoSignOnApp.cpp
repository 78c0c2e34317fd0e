/*
 * Plays the far end of a sign-on exchange that runs over URL schemes and a pasteboard. Install
 * registers OnUrl, which takes the URL apart, reads the request record, keeps it in m_received and
 * puts the scripted reply where the request lay before it opens the caller's scheme. A script
 * stays in force until the next one replaces it. The handler holds this object's address, which is
 * why the destructor uninstalls it.
 */
#include "FakeMivoSignOnApp.h"

#include "DeploySettings.h"
#include "SharingKeyedArchive.h"
#include "SharingPasteboard.h"
#include "SharingUrlDispatcher.h"

FakeMivoSignOnApp::FakeMivoSignOnApp()
{
    // A test that scripts nothing gets a successful sign-in.
    ScriptLogin("fakeOpenId", "fakeAccessToken", "fakePayToken");
}

FakeMivoSignOnApp::~FakeMivoSignOnApp()
{
    Uninstall();
}

void FakeMivoSignOnApp::Install(bool readsGeneralPasteboard)
{
    SharingUrlDispatcher::SetHandler(OpenApi::kSignOnScheme, [this](const std::string& url) { OnUrl(url); });
    // The handler is empty because only holding the scheme matters. The other branch drops one
    // left by an earlier Install(true).
    if (readsGeneralPasteboard)
        SharingUrlDispatcher::SetHandler("mmivoopensdkapiV2", [](const std::string&) {});
    else
        SharingUrlDispatcher::RemoveHandler("mmivoopensdkapiV2");
}

void FakeMivoSignOnApp::Uninstall()
{
    SharingUrlDispatcher::RemoveHandler(OpenApi::kSignOnScheme);
    SharingUrlDispatcher::RemoveHandler("mmivoopensdkapiV2");
}

void FakeMivoSignOnApp::KeepServicesLocal()
{
    // Port 9 (discard) is closed on a test machine's loopback.
    DeploySettings::EnsureLoaded();
    for (const char* key :
         {"varnholt.oauthScheme", "varnholt.reportScheme", "varnholt.policyScheme", "varnholt.staticScheme"})
        DeploySettings::Set(key, "http");
    for (const char* key : {"varnholt.oauthHost", "varnholt.reportHost", "varnholt.policyHost", "varnholt.staticHost"})
        DeploySettings::Set(key, "127.0.0.1:9");
}

void FakeMivoSignOnApp::ScriptReply(std::map<std::string, std::string> entries, bool answer)
{
    m_reply = std::move(entries);
    m_answer = answer;
}

void FakeMivoSignOnApp::ScriptLogin(const std::string& openId, const std::string& accessToken,
                                    const std::string& payToken)
{
    ScriptReply({{"openid", openId}, {"access_token", accessToken}, {"pay_token", payToken}, {"expires_in", "3600"}});
}

void FakeMivoSignOnApp::OnUrl(const std::string& url)
{
    Received received;
    received.url = url;
    // mmivoOpensdkSSoLogin://SSoLogin/<app scheme>/<place>?generalpastboard=<0|1>
    const std::string prefix = std::string(OpenApi::kSignOnScheme) + "://" + OpenApi::kSignOnHost + "/";
    if (url.compare(0, prefix.size(), prefix) == 0) {
        const std::string rest = url.substr(prefix.size());
        const size_t slash = rest.find('/');
        const size_t query = rest.find('?');
        // With "app1/board?generalpastboard=1" the slash is at 4 and the question mark at 10, so
        // the scheme is "app1" and the place is the 5 characters from 5, "board". A slash found
        // only inside the query does not count.
        if (slash != std::string::npos && query != std::string::npos && slash < query) {
            received.appScheme = rest.substr(0, slash);
            received.place = rest.substr(slash + 1, query - slash - 1);
            received.general = rest.substr(query) == "?generalpastboard=1";
        }
    }
    // A malformed URL is still recorded for the test, but there is nowhere to send an answer.
    if (received.appScheme.empty() || received.place.empty()) {
        m_received.push_back(received);
        return;
    }
    // The place has two meanings: on the general pasteboard it is the data type, otherwise it is
    // the pasteboard's name and the type is fixed.
    const std::string type = received.general ? received.place : OpenApi::kNamedPasteboardType;
    std::optional<SharingPasteboard> board = received.general
                                                 ? std::optional<SharingPasteboard>(SharingPasteboard::generalPasteboard())
                                                 : SharingPasteboard::pasteboardWithName(received.place, false);
    if (board)
        if (std::optional<SharingBytes> bytes = board->dataForPasteboardType(type)) {
            OpenApiRecord request;
            // An unreadable record leaves the request unset, yet the reply still goes out.
            if (SharingKeyedUnarchiver::unarchiveRootObject(*bytes, request))
                received.request = request;
        }
    m_received.push_back(received);
    if (!m_answer || !board)
        return;
    OpenApiRecord reply;
    reply.texts = m_reply;
    // The record is written before the URL is opened, so it is in place when the app handles the
    // callback.
    if (std::optional<SharingBytes> bytes = SharingKeyedArchiver::archivedDataWithRootObject(reply))
        board->setData(*bytes, type);
    SharingUrlDispatcher::openURL(received.appScheme + "://arborapp/x/0?generalpastboard=" +
                                  (received.general ? "1" : "0"));
}
