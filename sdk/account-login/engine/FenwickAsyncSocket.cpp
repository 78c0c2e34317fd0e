/*
 * Drives a non-blocking TCP client from a run loop and turns its events into delegate calls. The
 * client's callbacks only record what happened, and its bytes gather in m_in; Pump then reports
 * the connection, finished reads and failure, in that order. A dropped client waits in m_retired
 * until the next pump, because its own code may still be on the stack.
 */
#include "FenwickAsyncSocket.h"

#include "SdkClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

FenwickAsyncSocket::FenwickAsyncSocket(SdkRunLoop& runLoop, FenwickAsyncSocketDelegate* delegate)
    : m_runLoop(runLoop), m_delegate(delegate)
{
    m_runLoop.AddSource(this);
}

FenwickAsyncSocket::~FenwickAsyncSocket()
{
    detachFromRunLoop();
    if (m_socket)
        m_socket->Disconnect();
}

void FenwickAsyncSocket::detachFromRunLoop()
{
    // A repeated call does nothing, so after an early detach the destructor leaves the run loop
    // alone.
    if (!m_attached)
        return;
    m_runLoop.RemoveSource(this);
    m_attached = false;
}

bool FenwickAsyncSocket::isConnected() const
{
    return m_socket && m_connected;
}

void FenwickAsyncSocket::disconnect()
{
    if (!m_socket)
        return;
    m_socket->Disconnect();
    m_retired.push_back(std::move(m_socket));
    m_reads.clear();
    m_in.Clear();
    m_connected = false;
    m_reportDisconnect = true;
}

bool FenwickAsyncSocket::connectToHost(const std::string& host, uint16_t port, double timeoutSeconds)
{
    if (host.empty() || port == 0)
        return false;
    // A client still in place is replaced silently: its pending reads vanish and the delegate
    // hears nothing of it.
    if (m_socket) {
        m_socket->Disconnect();
        m_retired.push_back(std::move(m_socket));
    }
    m_reads.clear();
    m_in.Clear();
    m_connected = false;
    m_connectReported = false;
    // A code left by the previous client would make the next pump fail the new connection.
    m_failCode = 0;
    m_host = host;
    m_port = port;
    // The delegate base is private, so the conversion has to happen here; make_unique could not do
    // it.
    NPAsyncTcpSocketDelegate* self = this;
    m_socket = std::make_unique<NPAsyncTcpSocket>(self);
    m_socket->ConnectToHost(host.c_str(), port, timeoutSeconds);
    return true;
}

void FenwickAsyncSocket::writeData(const std::vector<uint8_t>& bytes)
{
    if (m_socket && !bytes.empty())
        m_socket->Write(bytes.data(), bytes.size());
}

void FenwickAsyncSocket::readDataToLength(size_t length, double timeoutSeconds, long tag)
{
    // The deadline counts from queueing, not from reaching the front: queued at 100 with 10
    // seconds, a read expires after 110 even if it waited behind others.
    m_reads.push_back(PendingRead{length, SdkClock::SharedNow() + timeoutSeconds, tag});
}

void FenwickAsyncSocket::OnSocketConnected(const char*, int)
{
    m_connected = true;
}

void FenwickAsyncSocket::OnSocketWillDisconnect(int code)
{
    m_failCode = code;
}

void FenwickAsyncSocket::Fail(const std::string& error)
{
    if (m_socket) {
        m_socket->Disconnect();
        m_retired.push_back(std::move(m_socket));
    }
    // All state is cleared before the delegate is told, so it can reconnect from inside the
    // callback.
    m_reads.clear();
    m_in.Clear();
    m_connected = false;
    if (m_delegate)
        m_delegate->onSocketDisconnectWithError(error);
}

void FenwickAsyncSocket::Wait(int maxMs)
{
    // The client offers no descriptor to wait on; a short sleep bounds the
    // wait as the loop asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(maxMs > 0 ? maxMs : 0));
}

void FenwickAsyncSocket::Pump()
{
    m_retired.clear();
    if (m_reportDisconnect) {
        m_reportDisconnect = false;
        if (m_delegate)
            m_delegate->onSocketDisconnect();
    }
    if (!m_socket)
        return;
    // Kept to notice a callback that swaps the client. The old one stays allocated until the next
    // pump, so its address cannot be reused meanwhile.
    NPAsyncTcpSocket* socket = m_socket.get();
    socket->Update();
    // Every delegate call below may disconnect, reconnect or clear the
    // delegate; the checks after each call see that.
    if (m_connected && !m_connectReported && m_socket.get() == socket) {
        m_connectReported = true;
        if (m_delegate)
            m_delegate->onSocketConnected(m_host, m_port);
        if (m_socket.get() != socket)
            return;
    }
    while (!m_reads.empty() && m_in.Size() >= m_reads.front().length && m_socket.get() == socket) {
        // Copied and popped first, because the callback may queue more reads or clear the queue.
        PendingRead read = m_reads.front();
        m_reads.pop_front();
        std::vector<uint8_t> bytes(m_in.Data(), m_in.Data() + read.length);
        m_in.Consume(read.length);
        if (m_delegate)
            m_delegate->onSocketRead(bytes, read.tag);
    }
    if (m_socket.get() != socket)
        return;
    // Checked after the reads, so data that arrived before the loss is still delivered.
    if (m_failCode != 0) {
        Fail(m_failCode == NPAsyncTcpSocket::ERROR_CONNECT_TIMEOUT ? "connect timed out" : "connection lost");
        return;
    }
    if (!m_reads.empty() && SdkClock::SharedNow() > m_reads.front().deadline)
        Fail("read timed out");
}
