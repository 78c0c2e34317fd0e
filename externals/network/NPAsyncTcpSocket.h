#pragma once

#include "NPRecvBuffer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What an NPAsyncTcpSocket reports. Calls come only from inside
// NPAsyncTcpSocket::Update, on the thread that drives it.
class NPAsyncTcpSocketDelegate
{
public:
    virtual ~NPAsyncTcpSocketDelegate() = default;
    virtual void OnSocketConnected(const char* host, int port) = 0;
    // The buffer the next read goes into, at its free tail.
    virtual NPRecvBuffer& ReadBuffer() = 0;
    // data and length are the bytes just committed to ReadBuffer().
    virtual void OnSocketRead(const uint8_t* data, int length) = 0;
    // The connection is over; code is one of NPAsyncTcpSocket's error codes.
    virtual void OnSocketWillDisconnect(int code) = 0;
};

// A non-blocking TCP client driven by polling: Update() finishes the
// connect, enforces the connect time-out, writes what is queued and
// delivers everything readable, all without waiting. Host names are
// resolved on a thread of their own so that a slow lookup never stalls the
// caller; numeric addresses connect at once.
//
// Writes issued before the connection is up are queued and go out, in
// order, once it is. Unsent bytes survive partial writes. After an error
// has been reported, or after Disconnect, the socket says nothing more.
class NPAsyncTcpSocket
{
public:
    enum ErrorCode
    {
        ERROR_OTHER = 1,
        ERROR_CONNECT_TIMEOUT = 2,
    };

    explicit NPAsyncTcpSocket(NPAsyncTcpSocketDelegate* delegate);
    ~NPAsyncTcpSocket();
    NPAsyncTcpSocket(const NPAsyncTcpSocket&) = delete;
    NPAsyncTcpSocket& operator=(const NPAsyncTcpSocket&) = delete;

    // Starts connecting; timeoutSeconds <= 0 means no time-out. Any failure,
    // even an immediate one, is reported from the next Update.
    void ConnectToHost(const char* host, int port, double timeoutSeconds);
    // Queues a copy of the bytes.
    void Write(const uint8_t* data, size_t length);
    void Update();
    // Forgets the delegate and closes the connection; nothing is reported.
    void Disconnect();

    bool IsConnected() const { return m_state == State::Connected; }

private:
    enum class State
    {
        Idle,
        Resolving,
        Connecting,
        Connected,
        Ended
    };
    struct Lookup;

    void StartConnect();
    void CheckConnect();
    bool Flush();
    void ReadAvailable();
    void Fail(int code);
    bool TimedOut() const;

    NPAsyncTcpSocketDelegate* m_pDelegate;
    State m_state;
    int m_fd;
    std::string m_host;
    int m_port;
    double m_timeout;
    std::chrono::steady_clock::time_point m_started;
    std::shared_ptr<Lookup> m_lookup;
    std::vector<uint8_t> m_address; // the sockaddr to connect to
    std::vector<uint8_t> m_out;     // queued bytes; m_outSent of them are gone
    size_t m_outSent;
    int m_pendingError; // reported at the next Update; 0 for none
};
