#include "NPIOSSocket.h"

#include <vector>

NPIOSSocket::NPIOSSocket(NPSocketCallBack* callback) : NPBaseSocket(callback) {}

NPIOSSocket::~NPIOSSocket()
{
    CloseSocket();
}

void NPIOSSocket::Connect()
{
    m_pendingSend.Clear();
    NPBaseSocket::Connect();
}

void NPIOSSocket::InternalConnect(const char* host, int port, int timeoutSeconds)
{
    m_pSocket = std::make_shared<NPAsyncTcpSocket>(static_cast<NPAsyncTcpSocketDelegate*>(this));
    m_pSocket->ConnectToHost(host, port, double(timeoutSeconds));
    uint32_t pending = m_pendingSend.GetSize();
    if (pending > 0) {
        std::vector<uint8_t> bytes(pending);
        uint32_t keep = m_pendingSend.GetPosition();
        m_pendingSend.setPosition(0);
        m_pendingSend.ReadBytes(bytes.data(), 0, pending);
        m_pendingSend.setPosition(keep);
        m_pSocket->Write(bytes.data(), bytes.size());
    }
}

void NPIOSSocket::SendData(unsigned char* data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    if (!m_bConnected)
        m_pendingSend.WriteBytes(data, 0, uint32_t(length));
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

void NPIOSSocket::OnSocketRead(const uint8_t* data, int length)
{
    OnRecvData();
    if (m_pCallBack)
        m_pCallBack->OnSocketDidReadData(this, const_cast<unsigned char*>(data), length);
}

void NPIOSSocket::OnSocketWillDisconnect(int code)
{
    if (m_pCallBack) {
        NPSocketError error =
            code == NPAsyncTcpSocket::ERROR_CONNECT_TIMEOUT ? NP_SOCKET_ERROR_TIMEOUT : NP_SOCKET_ERROR_OTHER;
        m_pCallBack->OnSocketError(this, error);
    }
}
