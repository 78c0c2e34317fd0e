#pragma once

#include "LoopbackListener.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

// An HTTPS peer on 127.0.0.1 whose certificate (for 127.0.0.1, EC P-256)
// is made and signed by itself when it starts, so no client that verifies
// its peers can trust it. Each connection gets a TLS handshake and, once
// that is done, one request is answered with "200 OK" and a short body.
// Connections are served one at a time on the accept thread; a peer that
// stays silent is given up after a few seconds.
class TestTlsServer
{
public:
    TestTlsServer();
    ~TestTlsServer();
    TestTlsServer(const TestTlsServer&) = delete;
    TestTlsServer& operator=(const TestTlsServer&) = delete;

    bool IsListening() const { return m_listener.IsOpen(); }
    uint16_t Port() const { return m_listener.Port(); }
    // "https://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;

    // Handshakes completed, and requests answered after one.
    int Handshakes() const { return m_handshakes; }
    int Served() const { return m_served; }

    // A GET over TLS that does not verify the peer: what the server answers
    // ("" when nothing came). Shows the server itself works.
    static std::string UnverifiedGet(uint16_t port, const std::string& path);

private:
    void Serve(int fd);

    struct ContextFree
    {
        void operator()(SSL_CTX* context) const;
    };

    std::unique_ptr<SSL_CTX, ContextFree> m_context;
    LoopbackListener m_listener;
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_served{0};
};
