/*
 * Keeps the host list and walks through it on failure, while a derived class supplies the
 * transport through InternalConnect and CloseSocket. The Connect overloads that take hosts update
 * the list and then call the virtual Connect without arguments, which starts at index 0.
 */
#include "NPBaseSocket.h"

#include <cstring>

NPHostInfo::NPHostInfo() : host{}, port(0), timeout(0) {}

NPHostInfo::NPHostInfo(const char* hostText, int portNumber, int timeoutSeconds)
    : host{}, port(portNumber), timeout(timeoutSeconds)
{
    // At most 255 characters are copied, and the zero-filled array supplies the NUL that strncpy
    // leaves out for longer texts.
    if (hostText)
        std::strncpy(host, hostText, HOST_SIZE - 1);
}

NPBaseSocket::NPBaseSocket(NPSocketCallBack* callback)
    : m_iCurrentHostIndex(0), m_pCallBack(callback), m_bConnected(false)
{}

NPBaseSocket::~NPBaseSocket() = default;

void NPBaseSocket::Connect(const char* host, int port, int timeoutSeconds)
{
    m_hostInfoVec.emplace_back(host, port, timeoutSeconds);
    Connect();
}

void NPBaseSocket::Connect(const std::vector<NPHostInfo>& hosts)
{
    m_hostInfoVec = hosts;
    Connect();
}

void NPBaseSocket::Connect()
{
    m_iCurrentHostIndex = 0;
    if (!m_hostInfoVec.empty())
        ConnectWithNextHost();
}

void NPBaseSocket::ConnectWithNextHost()
{
    CloseSocket();
    // A copy: InternalConnect may run while the list is replaced.
    NPHostInfo entry = m_hostInfoVec[size_t(m_iCurrentHostIndex)];
    m_bConnected = false;
    InternalConnect(entry.host, entry.port, entry.timeout);
}

void NPBaseSocket::OnConnect()
{
    m_bConnected = true;
}

void NPBaseSocket::OnRecvData() {}

void NPBaseSocket::Update() {}

void NPBaseSocket::Error(NPSocketError error)
{
    // With three hosts the index runs 0, 1, 2. A failure at index 2, or one after OnConnect, goes
    // to the callback.
    if (!m_bConnected && m_iCurrentHostIndex + 1 < int(m_hostInfoVec.size())) {
        ++m_iCurrentHostIndex;
        ConnectWithNextHost();
        return;
    }
    if (m_pCallBack)
        m_pCallBack->OnSocketError(this, error);
}
