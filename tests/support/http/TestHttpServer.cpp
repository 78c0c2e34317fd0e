/*
 * Serves stored or computed HTTP replies on loopback, with one worker thread and one request per
 * connection. A worker reads the head and body, records them, picks a handler or a stored reply by
 * path, and sends it whole, in slow pieces, cut short or not at all. Routes and records are shared
 * with the test under m_lock, while m_stop tells the workers to end. They wait for input in short
 * polls, so that the destructor can join them soon.
 */
#include "TestHttpServer.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request head larger than this is not one of ours; the connection is dropped.
const size_t kMaxRequestHead = 64 * 1024;
const int kPollMs = 20;
const size_t kMaxRequestBody = 16 * 1024 * 1024;

// Gives 0 without the header, so no body is awaited. The line break in the search keeps a longer
// header name with the same ending from matching, and 17 is the length of the searched text.
size_t ContentLength(const std::string& head)
{
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

// The extra headers have to be empty or end in their own line break. The blank line that closes
// the head is left to Serve.
std::string ReasonHead(int code, const std::string& reason, size_t length, const std::string& extra)
{
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n" + "Content-Length: " + std::to_string(length) +
           "\r\n" + extra + "Connection: close\r\n";
}

} // namespace

TestHttpReply TestHttpReply::Ok(const std::string& body, const std::string& type)
{
    return Status(200, "OK", body, "Content-Type: " + type + "\r\n");
}

TestHttpReply TestHttpReply::Status(int code, const std::string& reason, const std::string& body,
                                    const std::string& extraHeaders)
{
    TestHttpReply reply;
    reply.head = ReasonHead(code, reason, body.size(), extraHeaders);
    reply.body = body;
    return reply;
}

TestHttpReply TestHttpReply::Redirect(const std::string& location)
{
    return Status(302, "Found", "", "Location: " + location + "\r\n");
}

TestHttpReply TestHttpReply::Silence()
{
    TestHttpReply reply;
    reply.silent = true;
    return reply;
}

TestHttpServer::TestHttpServer()
{
    if (!m_listener.Open())
        return;
    m_listener.StartAccepting([this](int fd) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_workers.emplace_back([this, fd] {
            Serve(fd);
            close(fd);
        });
    });
}

TestHttpServer::~TestHttpServer()
{
    // Set before the joins, or a worker on a silent connection would wait for as long as its peer
    // does.
    m_stop = true;
    m_listener.Stop();
    // No new workers can appear once the accept loop has ended.
    for (std::thread& worker : m_workers)
        worker.join();
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

void TestHttpServer::Route(const std::string& path, const TestHttpReply& reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_routes[path] = reply;
}

void TestHttpServer::Route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers[path] = std::move(handler);
}

std::vector<std::string> TestHttpServer::Bodies(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_bodies.find(path);
    return it == m_bodies.end() ? std::vector<std::string>() : it->second;
}

int TestHttpServer::Hits(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_hits.find(path);
    return it == m_hits.end() ? 0 : it->second;
}

size_t TestHttpServer::BodyBytesSent(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_sent.find(path);
    return it == m_sent.end() ? 0 : it->second;
}

std::vector<std::string> TestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

bool TestHttpServer::SendAll(int fd, const char* data, size_t size)
{
    // A send may take fewer bytes than offered, so the rest is tried again. MSG_NOSIGNAL turns a
    // vanished peer into a false result instead of a SIGPIPE that would end the process.
    while (size > 0) {
        ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void TestHttpServer::Serve(int fd)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (m_stop || head.size() > kMaxRequestHead)
            return;
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) <= 0)
            continue;
        ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        head.append(buffer, static_cast<size_t>(got));
    }

    const size_t headEnd = head.find("\r\n\r\n") + 4;
    // A read can run past the head, and the surplus is the start of the body.
    std::string body = head.substr(headEnd);
    head.resize(headEnd);
    const size_t announced = ContentLength(head);
    while (body.size() < announced) {
        if (m_stop || announced > kMaxRequestBody)
            return;
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) <= 0)
            continue;
        ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        body.append(buffer, static_cast<size_t>(got));
    }

    // "GET /path HTTP/1.1"
    std::string path;
    // The path keeps its query: "GET /a?x=1 HTTP/1.1" looks up /a?x=1, not /a.
    size_t first = head.find(' ');
    size_t second = first == std::string::npos ? std::string::npos : head.find(' ', first + 1);
    if (second != std::string::npos)
        path = head.substr(first + 1, second - first - 1);

    TestHttpReply reply;
    Handler handlerCopy;
    {
        // Recorded before anything is sent, so a client that has its reply will find its request
        // counted, unknown paths included. A handler wins over a stored reply for the same path.
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(head.substr(0, head.find("\r\n\r\n")));
        m_hits[path]++;
        m_bodies[path].push_back(body);
        auto it = m_routes.find(path);
        auto handler = m_handlers.find(path);
        if (handler != m_handlers.end())
            handlerCopy = handler->second;
        else if (it != m_routes.end())
            reply = it->second;
        else
            reply = TestHttpReply::Status(404, "Not Found", "<html>no such page</html>", "Content-Type: text/html\r\n");
    }

    // Outside the lock: a handler may look at what the server has seen.
    if (handlerCopy)
        reply = handlerCopy(body);
    if (reply.silent) {
        // Input is read and thrown away until the peer closes or the server stops, and the
        // connection ends without a byte sent.
        while (!m_stop) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, kPollMs) > 0 && recv(fd, buffer, sizeof(buffer), 0) <= 0)
                return;
        }
        return;
    }

    std::string start = reply.head + "\r\n";
    if (!SendAll(fd, start.data(), start.size()))
        return;
    // A head made by Status announces the full body, so a smaller closeAfterBytes gives the client
    // a broken transfer.
    size_t limit = std::min(reply.body.size(), reply.closeAfterBytes);
    size_t step = reply.chunkBytes == 0 ? limit : reply.chunkBytes;
    // A body of 10 with chunkBytes 4 goes out as 4, 4 and 2, with the delay before the second and
    // third. An empty body makes the step 0 but does not enter the loop.
    for (size_t at = 0; at < limit && !m_stop; at += step) {
        if (at > 0 && reply.chunkDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
        const size_t chunk = std::min(step, limit - at);
        if (!SendAll(fd, reply.body.data() + at, chunk))
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_sent[path] += chunk;
    }
    // Closing a socket with unread input can reset the connection and lose data still on its way,
    // so the end is signalled first and input drained, for about a second if the peer stays quiet.
    shutdown(fd, SHUT_WR);
    // Let the peer read to the end before the socket goes away.
    for (int i = 0; i < 50 && !m_stop; ++i) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) > 0 && recv(fd, buffer, sizeof(buffer), 0) <= 0)
            break;
    }
}
