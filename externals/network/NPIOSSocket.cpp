/*
 * Joins the host-list socket to the polled TCP socket: calls go down to the current
 * NPAsyncTcpSocket, and its events come back through the private delegate methods to the callback.
 * Each connect attempt gets a new socket object, because a disconnected one has forgotten its
 * delegate.
 */
#include "NPIOSSocket.h"

#include <vector>

NPIOSSocket::NPIOSSocket(NPSocketCallBack* callback) : NPBaseSocket(callback) {}

NPIOSSocket::~NPIOSSocket()
{
    CloseSocket();
}

void NPIOSSocket::Connect()
{
    m_pendingSend.clear();
    NPBaseSocket::Connect();
}

void NPIOSSocket::InternalConnect(const char* host, int port, int timeoutSeconds)
{
    m_pSocket = std::make_shared<NPAsyncTcpSocket>(static_cast<NPAsyncTcpSocketDelegate*>(this));
    m_pSocket->ConnectToHost(host, port, double(timeoutSeconds));
    // The new socket queues these bytes until it is connected, so they go out ahead of anything
    // sent later.
    if (!m_pendingSend.empty())
        m_pSocket->Write(m_pendingSend.data(), m_pendingSend.size());
}

void NPIOSSocket::SendData(const unsigned char* data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    // Until connected, bytes go both into this copy and into the current socket's own queue. A
    // socket that replaces it is filled from the copy.
    if (!m_bConnected)
        m_pendingSend.insert(m_pendingSend.end(), data, data + length);
    if (m_pSocket)
        m_pSocket->Write(data, size_t(length));
}

void NPIOSSocket::CloseSocket()
{
    if (!m_pSocket)
        return;
    m_pSocket->Disconnect();
    m_pSocket.reset();
}

void NPIOSSocket::Update()
{
    std::shared_ptr<NPAsyncTcpSocket> socket = m_pSocket;
    if (socket)
        socket->Update();
}

void NPIOSSocket::OnSocketConnected(const char* host, int port)
{
    OnConnect();
    if (m_pCallBack)
        m_pCallBack->OnSocketDidConnectToHost(this, host, port);
}

NPRecvBuffer& NPIOSSocket::ReadBuffer()
{
    NPRecvBuffer* owners = m_pCallBack ? m_pCallBack->GetRecvBuffer(this) : nullptr;
    return owners ? *owners : m_ownRecv;
}

void NPIOSSocket::OnSocketRead(const uint8_t* data, int length)
{
    OnRecvData();
    if (m_pCallBack)
        m_pCallBack->OnSocketDidReadData(this, data, length);
    // This object is still used after the callback, so the callback may close the connection but
    // must not delete the object.
    m_ownRecv.Clear();
}

void NPIOSSocket::OnSocketWillDisconnect(int code)
{
    if (m_pCallBack) {
        NPSocketError error =
            code == NPAsyncTcpSocket::ERROR_CONNECT_TIMEOUT ? NP_SOCKET_ERROR_TIMEOUT : NP_SOCKET_ERROR_OTHER;
        m_pCallBack->OnSocketError(this, error);
    }
}
