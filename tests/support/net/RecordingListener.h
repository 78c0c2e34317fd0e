#pragma once

#include "LoopbackListener.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A listener on 127.0.0.1 that only watches: it accepts every connection,
// keeps the first bytes the peer sends (up to kKept, or what came within
// a short wait) and closes it without an answer. Tests point a client at it
// to learn whether anything connected and how the client began (a TLS
// ClientHello starts with the record type 0x16).
class RecordingListener
{
public:
    static constexpr size_t kKept = 64;

    RecordingListener();
    ~RecordingListener();
    RecordingListener(const RecordingListener&) = delete;
    RecordingListener& operator=(const RecordingListener&) = delete;

    bool IsListening() const { return m_listener.IsOpen(); }
    uint16_t Port() const { return m_listener.Port(); }
    // "127.0.0.1:<port>"
    std::string Host() const;

    // The first bytes of each connection so far, in the order they came.
    std::vector<std::string> Connections() const;
    // Connections whose first byte opens a TLS handshake, and those that
    // began with anything else (a connection that sent nothing is neither).
    size_t TlsConnections() const;
    size_t PlainConnections() const;

private:
    LoopbackListener m_listener;
    mutable std::mutex m_lock;
    std::vector<std::string> m_connections;
};
