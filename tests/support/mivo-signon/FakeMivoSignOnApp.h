#pragma once

#include "OpenApi.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The messaging app's sign-on side on this device: it holds
// "mmivoOpensdkSSoLogin" and, unless told otherwise, "mmivoopensdkapiV2" (it
// reads records on the general pasteboard). A sign-on URL reaches it at the
// next main-loop pump: it reads the request record from the place the URL
// names, keeps it for the test, writes its scripted reply record to the same
// place and opens "<app scheme>://arborapp/x/0?generalpastboard=<0|1>", which
// reaches the game one pump later.
class FakeMivoSignOnApp
{
public:
    struct Received
    {
        std::string url;
        std::string appScheme;
        std::string place;
        bool general = false;
        std::optional<OpenApiRecord> request;
    };

    FakeMivoSignOnApp();
    ~FakeMivoSignOnApp();
    FakeMivoSignOnApp(const FakeMivoSignOnApp&) = delete;
    FakeMivoSignOnApp& operator=(const FakeMivoSignOnApp&) = delete;

    void Install(bool readsGeneralPasteboard = true);
    void Uninstall();

    // The reply record's entries ("openid", "access_token", "expires_in",
    // "encrytoken", "pay_token" or "user_cancelled"); entries left out are
    // absent. No reply at all when `answer` is false.
    void ScriptReply(std::map<std::string, std::string> entries, bool answer = true);
    // A sign-in with open id, access token, pay token and a lifetime of an hour.
    void ScriptLogin(const std::string& openId, const std::string& accessToken, const std::string& payToken);

    const std::vector<Received>& received() const { return m_received; }

    // Points the messaging service's hosts (sign-in page, open id, usage
    // report, policy document, static page) at a closed port of 127.0.0.1,
    // for tests that never mean to reach them.
    static void KeepServicesLocal();

private:
    void OnUrl(const std::string& url);

    std::map<std::string, std::string> m_reply;
    bool m_answer = true;
    std::vector<Received> m_received;
};
