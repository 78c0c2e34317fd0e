#pragma once

#include "NPAsyncTcpSocket.h"
#include "SdkRunLoop.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// What a FenwickAsyncSocket reports, always from a turn of its run loop and
// never from inside one of the socket's own calls.
class FenwickAsyncSocketDelegate
{
public:
    virtual ~FenwickAsyncSocketDelegate() = default;
    virtual void onSocketConnected(const std::string& host, uint16_t port) = 0;
    virtual void onSocketRead(const std::vector<uint8_t>& bytes, long tag) = 0;
    // Connect failure, lost connection, or a read that timed out.
    virtual void onSocketDisconnectWithError(const std::string& error) = 0;
    virtual void onSocketDisconnect() = 0;
};

// The asynchronous socket the login engine and the transfer channel use,
// over the request layer's non-blocking TCP client: connect with a time-out,
// queued writes, "read exactly N bytes" with a time-out and a tag. A new
// connection may be started after the last one ended; each uses a fresh
// client. Read time-outs count on the SDKs' shared clock (SdkClock); the
// socket is a source of the run loop, pumped on every pass.
class FenwickAsyncSocket : private NPAsyncTcpSocketDelegate, private SdkRunLoopSource
{
public:
    FenwickAsyncSocket(SdkRunLoop& runLoop, FenwickAsyncSocketDelegate* delegate);
    ~FenwickAsyncSocket() override;
    FenwickAsyncSocket(const FenwickAsyncSocket&) = delete;
    FenwickAsyncSocket& operator=(const FenwickAsyncSocket&) = delete;

    // The socket is pumped no more. Its owner detaches a socket it drops
    // from inside a callback and frees it later, so the socket's last
    // moment needs no run loop.
    void detachFromRunLoop();
    // Nothing is reported after the delegate is cleared.
    void setDelegate(FenwickAsyncSocketDelegate* delegate) { m_delegate = delegate; }
    bool isConnected() const;
    // Ends the connection; the delegate hears a plain disconnection on the
    // next turn.
    void disconnect();
    // False when the attempt cannot start (no host, port 0); the outcome of
    // one that starts comes by delegate.
    bool connectToHost(const std::string& host, uint16_t port, double timeoutSeconds);
    // Bytes written before the connection is up go out once it is.
    void writeData(const std::vector<uint8_t>& bytes);
    void readDataToLength(size_t length, double timeoutSeconds, long tag);

private:
    struct PendingRead
    {
        size_t length;
        double deadline;
        long tag;
    };

    void Pump() override;
    void Wait(int maxMs) override;
    void Fail(const std::string& error);

    void OnSocketConnected(const char* host, int port) override;
    NPRecvBuffer& ReadBuffer() override { return m_in; }
    void OnSocketRead(const uint8_t*, int) override {}
    void OnSocketWillDisconnect(int code) override;

    SdkRunLoop& m_runLoop;
    FenwickAsyncSocketDelegate* m_delegate;
    std::unique_ptr<NPAsyncTcpSocket> m_socket;
    // A client whose Update is on the stack is retired here and freed on
    // the next pump, never from inside its own call.
    std::vector<std::unique_ptr<NPAsyncTcpSocket>> m_retired;
    NPRecvBuffer m_in;
    std::deque<PendingRead> m_reads;
    bool m_attached = true; // a source of m_runLoop
    bool m_connected = false;
    bool m_reportDisconnect = false; // a disconnect() to tell on the next pump
    bool m_connectReported = false;
    std::string m_host;
    uint16_t m_port = 0;
    int m_failCode = 0;
};
