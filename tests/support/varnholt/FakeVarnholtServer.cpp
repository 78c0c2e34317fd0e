/*
 * Answers HTTP requests on loopback with replies a test has routed by path. Each accepted
 * connection gets a thread that reads one request, records it, looks up the handler for the exact
 * path, sends one reply and closes. The Script functions are ready-made routes for sign-in, open
 * id, REST and story pages; afterwards the test examines the recorded requests. Routes, requests
 * and the worker list are shared under `m_lock`, while handlers run outside it on the connection's
 * thread, so what they capture must outlive the call that set them.
 */
#include "FakeVarnholtServer.h"

#include "DeploySettings.h"
#include "ReportSwitch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limits on what one connection may make the server hold; beyond either it is dropped without a
// reply.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr int kPollMs = 50;

// Undoes percent escapes: "a%20b" becomes "a b". An incomplete or non-hexadecimal escape such as
// "%2" or "%zz" is copied as it stands, and so is "+".
std::string Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits before decoding, so an escaped separator stays inside its value: "a=1%262&b" gives a =
// "1&2" and b = "". Empty pieces are skipped, and of a repeated name the last value stays.
std::map<std::string, std::string> SplitQuery(const std::string& query)
{
    std::map<std::string, std::string> params;
    size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t eq = piece.find('=');
        if (!piece.empty())
            params[Decode(piece.substr(0, eq))] = eq == std::string::npos ? "" : Decode(piece.substr(eq + 1));
        // Past the final piece this is size + 1, which ends the loop; for "a=1" it goes from 0 to
        // 4.
        start = end + 1;
    }
    return params;
}

// Repeats until the whole text is out, since send() may take just part of it. False when the
// client has gone; MSG_NOSIGNAL keeps that from raising SIGPIPE.
bool SendAll(int fd, const std::string& data)
{
    size_t at = 0;
    while (at < data.size()) {
        const ssize_t sent = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

FakeVarnholtReply FakeVarnholtReply::Json(const std::string& body)
{
    FakeVarnholtReply reply;
    reply.body = body;
    return reply;
}

FakeVarnholtReply FakeVarnholtReply::Html(const std::string& body)
{
    FakeVarnholtReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = body;
    return reply;
}

FakeVarnholtReply FakeVarnholtReply::Redirect(const std::string& location)
{
    FakeVarnholtReply reply;
    reply.status = 302;
    reply.reason = "Found";
    reply.contentType = "text/html";
    reply.location = location;
    return reply;
}

FakeVarnholtServer::FakeVarnholtServer()
{
    // The default routes are in place before connections are accepted, so the first request
    // already finds them. A test may replace either later.
    Route(kReportPath, FakeVarnholtReply::Json("{}"));
    Route(kAuthorizePath, FakeVarnholtReply::Html("<html><head><title>Sign in</title></head><body></body></html>"));
    if (m_listener.Open())
        m_listener.StartAccepting([this](int fd) {
            std::lock_guard<std::mutex> guard(m_lock);
            // The socket is closed here and not in Serve(), which can therefore return early at
            // many points without leaking it.
            m_workers.emplace_back([this, fd] {
                Serve(fd);
                close(fd);
            });
        });
}

FakeVarnholtServer::~FakeVarnholtServer()
{
    // Workers poll this flag, so it is raised before anything waits for them.
    m_stop = true;
    m_listener.Stop();
    // Joined outside the lock, because a worker may still need `m_lock` to record its request and
    // would otherwise never finish.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        workers.swap(m_workers);
    }
    for (auto& worker : workers)
        worker.join();
}

std::string FakeVarnholtServer::Host() const
{
    return "127.0.0.1:" + std::to_string(m_listener.Port());
}

std::string FakeVarnholtServer::Url(const std::string& path) const
{
    return "http://" + Host() + path;
}

// Points each of these services at this one server, over plain http because it speaks no TLS. The
// destructor does not put the settings back, so they still name this port after the server is
// gone.
void FakeVarnholtServer::UseForSettings() const
{
    DeploySettings::EnsureLoaded();
    DeploySettings::Set("varnholt.oauthScheme", "http");
    DeploySettings::Set("varnholt.oauthHost", Host());
    DeploySettings::Set("varnholt.reportScheme", "http");
    DeploySettings::Set("varnholt.reportHost", Host());
    DeploySettings::Set("varnholt.policyScheme", "http");
    DeploySettings::Set("varnholt.policyHost", Host());
    DeploySettings::Set("varnholt.staticScheme", "http");
    DeploySettings::Set("varnholt.staticHost", Host());
    DeploySettings::Set("varnholt.storyScheme", "http");
    DeploySettings::Set("varnholt.storyHost", Host());
    DeploySettings::Set("statistics.reportUrl", Url(kStatisticsPath));
    DeploySettings::Set(ReportSwitch::kSetting, 1);
}

// A multiset, so an action reported twice counts twice. A report without `nValue` is entered as an
// empty text, which keeps the total equal to the number of reports.
std::multiset<std::string> FakeVarnholtServer::ReportedActions() const
{
    std::multiset<std::string> actions;
    for (const auto& report : Reports()) {
        auto action = report.params.find("nValue");
        actions.insert(action == report.params.end() ? "" : action->second);
    }
    return actions;
}

const std::vector<std::string>& FakeVarnholtServer::RestPaths()
{
    static const std::vector<std::string> paths = {
        "user/get_simple_userinfo", "photo/list_album",     "photo/list_photo",
        "share/add_share",          "photo/upload_pic",     "photo/add_album",
        "blog/add_one_blog",        "user/check_page_fans", "songbird/add_topic",
        "user/get_vip_info",        "user/get_vip_rich_info", "friends/match_nick_tips_tattler",
        "friends/get_intimate_friends_tattler", "user/set_user_face",
    };
    return paths;
}

void FakeVarnholtServer::ScriptRestApi(const std::string& body)
{
    // Each path is routed bare and behind the skey prefix, so the client gets the same body
    // whichever form it calls.
    for (const std::string& path : RestPaths()) {
        Route("/" + path, FakeVarnholtReply::Json(body));
        Route(kSkeyApiPrefix + path, FakeVarnholtReply::Json(body));
    }
}

void FakeVarnholtServer::ScriptStoryPage(const std::string& resultUrl)
{
    Route(kStoryPagePath, FakeVarnholtReply::Redirect(resultUrl));
}

void FakeVarnholtServer::Route(const std::string& path, const FakeVarnholtReply& reply)
{
    // The reply is captured by value, as the handler runs long after the caller's object may be
    // gone.
    Route(path, [reply](const FakeVarnholtRequest&) { return reply; });
}

void FakeVarnholtServer::Route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Replaces an earlier route of the same path. A worker that has already copied the old handler
    // still answers with that one.
    m_routes[path] = std::move(handler);
}

void FakeVarnholtServer::ScriptSignIn(const std::map<std::string, std::string>& fragment, bool echoState)
{
    Route(kAuthorizePath, [fragment, echoState](const FakeVarnholtRequest& request) {
        std::string location;
        auto redirect = request.params.find("redirect_uri");
        if (redirect != request.params.end())
            location = redirect->second;
        std::string pairs;
        for (const auto& entry : fragment)
            pairs += (pairs.empty() ? "" : "&") + entry.first + "=" + entry.second;
        auto state = request.params.find("state");
        if (echoState && state != request.params.end())
            pairs += (pairs.empty() ? "" : "&") + std::string("state=") + state->second;
        return FakeVarnholtReply::Redirect(location + "#" + pairs);
    });
}

void FakeVarnholtServer::ScriptOpenId(const std::string& clientId, const std::string& openId)
{
    // Built by the JSON library so that quotes in an id are escaped, then wrapped as the argument
    // of a callback( ) call.
    const nlohmann::json reply = {{"client_id", clientId}, {"openid", openId}};
    ScriptOpenIdBody("callback( " + reply.dump() + " );");
}

// Sends the body as given, so a test can also try one without the callback wrapping.
void FakeVarnholtServer::ScriptOpenIdBody(const std::string& body)
{
    FakeVarnholtReply reply;
    reply.contentType = "application/javascript";
    reply.body = body;
    Route(kOpenIdPath, reply);
}

// Copies in order of arrival. The path is compared without its query, which is split off before
// recording.
std::vector<FakeVarnholtRequest> FakeVarnholtServer::Requests(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<FakeVarnholtRequest> found;
    for (const auto& request : m_requests)
        if (request.path == path)
            found.push_back(request);
    return found;
}

// Handles one request. The early returns before the lookup send nothing and leave no record, so a
// broken request never shows up in Requests().
void FakeVarnholtServer::Serve(int fd)
{
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
        if (m_stop || data.size() > kMaxHead)
            return;
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        data.append(buffer, static_cast<size_t>(got));
    }
    const size_t headEnd = data.find("\r\n\r\n");
    FakeVarnholtRequest request;
    const std::string head = data.substr(0, headEnd);
    // The read that completed the head may have brought the start of the body too; it counts
    // towards the announced length below.
    request.body = data.substr(headEnd + 4);

    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which leaves the six characters
    // "/a?b=1" as the target.
    const size_t first = requestLine.find(' ');
    const size_t second = requestLine.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return;
    request.method = requestLine.substr(0, first);
    const std::string target = requestLine.substr(first + 1, second - first - 1);
    const size_t mark = target.find('?');
    request.path = target.substr(0, mark);
    if (mark != std::string::npos)
        request.query = target.substr(mark + 1);
    request.params = SplitQuery(request.query);
    // `lineEnd` stands on the line break before the next header, hence the steps of 2. It becomes
    // npos after the last line, which ends the loop.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line =
            head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // Header names are case-insensitive in HTTP; in lower case, "Content-Length" is found
            // below however the client writes it.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        lineEnd = next;
    }
    auto length = request.headers.find("content-length");
    // A missing or non-numeric length counts as 0, and the body is then whatever arrived with the
    // head.
    const size_t announced = length == request.headers.end() ? 0 : std::strtoul(length->second.c_str(), nullptr, 10);
    if (announced > kMaxBody)
        return;
    while (request.body.size() < announced) {
        if (m_stop)
            return;
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.body.append(buffer, static_cast<size_t>(got));
    }

    // The handler is copied under the lock and called after it is released, so it may itself call
    // Route() or Requests() without deadlock. The request is recorded even if no route matches, so
    // a test can find calls that ended in the 404 below.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
        auto route = m_routes.find(request.path);
        if (route != m_routes.end())
            handler = route->second;
    }
    FakeVarnholtReply reply;
    if (handler) {
        reply = handler(request);
    } else {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.contentType = "text/html";
        reply.body = "<html>no such page</html>";
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    if (!reply.location.empty())
        out += "Location: " + reply.location + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    if (!SendAll(fd, out))
        return;
    // Ends the sending side but goes on reading until the client closes, for up to 20 waits of 50
    // ms, about a second. Closing with unread input could reset the connection and cost the client
    // the end of its reply.
    shutdown(fd, SHUT_WR);
    for (int i = 0; i < 20 && !m_stop; ++i) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) > 0 && recv(fd, buffer, sizeof(buffer), 0) <= 0)
            break;
    }
}
