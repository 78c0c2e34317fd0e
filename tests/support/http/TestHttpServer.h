#pragma once

#include "LoopbackListener.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server sends for one path. The head is the status line and the
// header lines, each ending in CRLF, without the blank line that ends the
// header block (the server adds it). The body is written in chunks of
// `chunkBytes` with `chunkDelayMs` between them; with `closeAfterBytes` set
// the connection is closed once that many body bytes are out, whatever the
// head announced.
struct TestHttpReply
{
    std::string head;
    std::string body;
    size_t chunkBytes = 0; // 0: the whole body at once
    int chunkDelayMs = 0;
    size_t closeAfterBytes = SIZE_MAX;
    // Reads the request and answers nothing, holding the connection open
    // until the peer goes or the server stops.
    bool silent = false;

    // 200 with Content-Length and the given type.
    static TestHttpReply Ok(const std::string& body, const std::string& type = "text/plain");
    // Any status with Content-Length; extra header lines end in CRLF.
    static TestHttpReply Status(int code, const std::string& reason, const std::string& body,
                                const std::string& extraHeaders = "");
    // 302 to `location` (an absolute URL or a path on this server).
    static TestHttpReply Redirect(const std::string& location);
    static TestHttpReply Silence();
};

// A small HTTP/1.1 server on 127.0.0.1 for tests: it listens on a free port,
// serves each connection on its own thread, answers one request per
// connection from its routes (404 with a short page for unknown paths) and
// closes the connection. Everything stops in the destructor.
class TestHttpServer
{
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool IsListening() const { return m_listener.IsOpen(); }
    uint16_t Port() const { return m_listener.Port(); }
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;

    void Route(const std::string& path, const TestHttpReply& reply);
    // Answers each request of `path` with what the handler makes of its
    // body (read by Content-Length). Called on the connection's thread.
    using Handler = std::function<TestHttpReply(const std::string& body)>;
    void Route(const std::string& path, Handler handler);
    // How many requests reached `path`.
    int Hits(const std::string& path) const;
    // The request heads received so far, in arrival order.
    std::vector<std::string> Requests() const;
    // The request bodies received for `path`, in arrival order.
    std::vector<std::string> Bodies(const std::string& path) const;
    // Body bytes of `path` written so far, counted per chunk (chunkBytes).
    size_t BodyBytesSent(const std::string& path) const;

private:
    void Serve(int fd);
    bool SendAll(int fd, const char* data, size_t size);

    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    std::map<std::string, TestHttpReply> m_routes;
    std::map<std::string, Handler> m_handlers;
    std::map<std::string, std::vector<std::string>> m_bodies;
    std::map<std::string, int> m_hits;
    std::map<std::string, size_t> m_sent;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_workers;
};
