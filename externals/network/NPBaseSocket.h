#pragma once

#include "NPSocketCallBack.h"

#include <cstdint>
#include <vector>

// One host to connect to.
struct NPHostInfo
{
    static constexpr int HOST_SIZE = 256; // 255 characters and the NUL

    char host[HOST_SIZE];
    int32_t port;
    int32_t timeout; // connect time-out, seconds

    NPHostInfo();
    // The host text is cut to 255 characters.
    NPHostInfo(const char* hostText, int port, int timeoutSeconds);
};

// A client socket with a host list. Connect() tries the first host; when a
// connect attempt fails before the socket ever connected, Error moves on to
// the next host of the list, and only the last failure reaches the callback.
class NPBaseSocket
{
public:
    explicit NPBaseSocket(NPSocketCallBack* callback);
    virtual ~NPBaseSocket();
    NPBaseSocket(const NPBaseSocket&) = delete;
    NPBaseSocket& operator=(const NPBaseSocket&) = delete;

    // Appends one host and connects.
    virtual void Connect(const char* host, int port, int timeoutSeconds);
    // Replaces the host list and connects.
    virtual void Connect(const std::vector<NPHostInfo>& hosts);
    virtual void SendData(const unsigned char* data, int length) = 0;
    virtual void CloseSocket() = 0;
    // Starts from the first host; nothing happens for an empty list.
    virtual void Connect();

    virtual void OnConnect();
    virtual void OnRecvData();
    // Called once per frame by the socket manager.
    virtual void Update();
    virtual void Error(NPSocketError error);

    bool IsConnected() const { return m_bConnected; }
    const std::vector<NPHostInfo>& GetHostInfoVec() const { return m_hostInfoVec; }

protected:
    virtual void InternalConnect(const char* host, int port, int timeoutSeconds) = 0;
    void ConnectWithNextHost();

    int m_iCurrentHostIndex;
    std::vector<NPHostInfo> m_hostInfoVec;
    NPSocketCallBack* m_pCallBack; // not owned
    bool m_bConnected;
};
