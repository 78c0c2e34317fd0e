#pragma once

#include "NPAsyncTcpSocket.h"
#include "NPBaseSocket.h"
#include "NPRecvBuffer.h"

#include <memory>
#include <vector>

// The client socket over NPAsyncTcpSocket, pumped from Update() by the
// socket manager. Bytes sent before the connection is up are also kept in
// the pending-send bytes until the next Connect(), so that a connection
// to a further host of the list receives them again from the first byte.
//
// The connection's end goes to the callback directly, not through Error:
// a broken or failed connection is never retried on another host.
class NPIOSSocket : public NPBaseSocket, private NPAsyncTcpSocketDelegate
{
public:
    explicit NPIOSSocket(NPSocketCallBack* callback);
    ~NPIOSSocket() override;

    using NPBaseSocket::Connect;
    void Connect() override;
    void SendData(const unsigned char* data, int length) override;
    void CloseSocket() override;
    void Update() override;

protected:
    void InternalConnect(const char* host, int port, int timeoutSeconds) override;

private:
    void OnSocketConnected(const char* host, int port) override;
    NPRecvBuffer& ReadBuffer() override;
    void OnSocketRead(const uint8_t* data, int length) override;
    void OnSocketWillDisconnect(int code) override;

    // Shared so that Update can keep the platform socket alive while a
    // callback closes or replaces it.
    std::shared_ptr<NPAsyncTcpSocket> m_pSocket;
    std::vector<uint8_t> m_pendingSend;
    // Reads go here when the callback has no buffer of its own; emptied
    // after every delivery.
    NPRecvBuffer m_ownRecv;
};
