#pragma once

#include "LoopbackListener.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// One request as the fake saw it: the path without its query, the query
// split into percent-decoded entries, header names in lower case.
struct FakeVarnholtRequest
{
    std::string method;
    std::string path;
    std::string query;
    std::map<std::string, std::string> params;
    std::map<std::string, std::string> headers;
    std::string body;
};

struct FakeVarnholtReply
{
    int status = 200;
    std::string reason = "OK";
    std::string contentType = "application/json";
    std::string location;
    std::string body;

    static FakeVarnholtReply Json(const std::string& body);
    static FakeVarnholtReply Html(const std::string& body);
    // 302 to `location`, which may use any scheme ("auth://...").
    static FakeVarnholtReply Redirect(const std::string& location);
};

// The messaging service's servers on 127.0.0.1 for tests: the OAuth sign-in
// page ("/oauth2.0/m_authorize"), the usage report ("/report/report") and
// whatever open-API paths a test routes. Routes match the path without the
// query; unknown paths get 404. The report answers "{}" and the sign-in page
// a small HTML page unless a test routes them. Each connection is served on
// its own thread; everything stops in the destructor.
class FakeVarnholtServer
{
public:
    static constexpr const char* kAuthorizePath = "/oauth2.0/m_authorize";
    static constexpr const char* kReportPath = "/report/report";
    static constexpr const char* kOpenIdPath = "/oauth2.0/m_me";
    static constexpr const char* kStoryPagePath = "/open/mobile/sendstory/sdk_sendstory_v1.3.html";
    // Where UseForSettings sends the statistics SDK's reports (answered 404
    // unless a test routes it).
    static constexpr const char* kStatisticsPath = "/mstat/report";
    // The prefix of the open API's paths for calls signed with an account key.
    static constexpr const char* kSkeyApiPrefix = "/api/";
    // The open API's REST paths ("user/get_vip_info", ...), as the service
    // names them.
    static const std::vector<std::string>& RestPaths();

    FakeVarnholtServer();
    ~FakeVarnholtServer();
    FakeVarnholtServer(const FakeVarnholtServer&) = delete;
    FakeVarnholtServer& operator=(const FakeVarnholtServer&) = delete;

    bool IsListening() const { return m_listener.IsOpen(); }
    // "127.0.0.1:<port>"
    std::string Host() const;
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    // Points the deployment settings of the OAuth host, the report host, the
    // policy host, the static host and the story page's host (and their
    // schemes, http) and the statistics SDK's report URL at this server, and
    // turns the deployment's reports on: the fake is the report service.
    void UseForSettings() const;

    using Handler = std::function<FakeVarnholtReply(const FakeVarnholtRequest&)>;
    void Route(const std::string& path, const FakeVarnholtReply& reply);
    void Route(const std::string& path, Handler handler);

    // The sign-in page answers by redirecting to its "redirect_uri" with a
    // fragment of these entries and the request's own "state" (when
    // `echoState`).
    void ScriptSignIn(const std::map<std::string, std::string>& fragment, bool echoState = true);

    // The open-id query answers as the service does, JSONP:
    // `callback( {"client_id":"<clientId>","openid":"<openId>"} );`, or with
    // `body` as it stands.
    void ScriptOpenId(const std::string& clientId, const std::string& openId);
    void ScriptOpenIdBody(const std::string& body);

    // Every REST path, at "/<path>" and "/api/<path>", answers `body`.
    void ScriptRestApi(const std::string& body);
    // The story page sends the browser on to `resultUrl` at once.
    void ScriptStoryPage(const std::string& resultUrl);

    std::vector<FakeVarnholtRequest> Requests(const std::string& path) const;
    std::vector<FakeVarnholtRequest> Reports() const { return Requests(kReportPath); }
    // The action ("nValue", "" when absent) of every report so far.
    std::multiset<std::string> ReportedActions() const;

private:
    void Serve(int fd);

    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::map<std::string, Handler> m_routes;
    std::vector<FakeVarnholtRequest> m_requests;
    std::vector<std::thread> m_workers;
};
