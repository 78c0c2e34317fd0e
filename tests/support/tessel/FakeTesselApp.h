#pragma once

#include "AppCommunicateData.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The chat app for one app id, as the SDK sees it: it holds "vellum" (the
// route scheme; installed) and, unless told otherwise, "tessel" (API
// supported). What the app sends reaches it at the next main-loop pump; it
// empties what it reads, keeps it for the test, and answers on the app id's
// scheme as scripted, delivered one pump later:
//  - a sign-in (URL or record) with "<id>://oauth?code=...&state=...&reason=...",
//    the code "authdeny" when denied, or no code;
//  - a share record with a 2020 response record carrying the share result.
// Tests make it start exchanges of its own: 2000 get-message requests (with a
// conversation account), 1010 show-message requests, 2040 launches, and bare
// response records.
class FakeTesselApp
{
public:
    enum class AuthAnswer
    {
        Code,
        Deny,
        NoCode,
        Silent
    };

    struct Received
    {
        std::string url;
        // Query of a route URL, undecoded.
        std::map<std::string, std::string> query;
        // The record read for a "sendreq" or "sendresp" URL.
        std::optional<AppCommunicateData> record;
    };

    explicit FakeTesselApp(std::string appId);
    ~FakeTesselApp();
    FakeTesselApp(const FakeTesselApp&) = delete;
    FakeTesselApp& operator=(const FakeTesselApp&) = delete;

    void Install(bool supportsApi = true);
    void Uninstall();

    void SetAuthAnswer(AuthAnswer answer, std::string code = "abc", std::string reason = "");
    // The result of the 2020 record that answers every share; no answer when
    // answerShares is false.
    void SetShareResult(int32_t result, bool answerShares = true);

    const std::vector<Received>& received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }

    bool SendGetMessageRequest(const TesselText& account, const TesselText& openID = std::nullopt);
    bool SendShowMessage(const std::string& extInfo, const TesselText& openID, const SharingBytes& fileData = {});
    bool SendLaunch(const TesselText& openID);
    // Leaves a response record of the command with "result" and opens the app.
    bool SendResponse(uint32_t command, int32_t result);
    bool OpenApp();

private:
    void OnUrl(const std::string& url);
    void AnswerAuth(const std::string& state);
    bool Leave(AppCommunicateData& record);

    std::string m_appId;
    AuthAnswer m_authAnswer = AuthAnswer::Code;
    std::string m_code = "abc";
    std::string m_reason;
    int32_t m_shareResult = 0;
    bool m_answerShares = true;
    std::vector<Received> m_received;
};
