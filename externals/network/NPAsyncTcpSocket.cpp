/*
 * Runs one non-blocking TCP connection as a state machine that advances only when its owner calls
 * Update. A connection passes through name lookup (skipped for numeric addresses) and connecting
 * to connected, and Disconnect puts it in the Ended state, where Write and Update do nothing.
 * Failures met outside Update are parked in m_pendingError and reported by the next Update, so the
 * delegate is called from nowhere else. The lookup thread shares only a locked record with the
 * socket.
 */
#include "NPAsyncTcpSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Free room asked of the read buffer before each recv; a read shorter than
// the room means the socket has been drained for now.
constexpr size_t READ_CHUNK = 65536;

// Picks the first IPv4 address of the list, else the first address.
std::vector<uint8_t> ChooseAddress(const addrinfo* list)
{
    const addrinfo* chosen = nullptr;
    for (const addrinfo* it = list; it; it = it->ai_next) {
        if (it->ai_family == AF_INET) {
            chosen = it;
            break;
        }
        // The first IPv6 entry is only remembered, because an IPv4 entry further down still wins.
        // For a list of IPv6, IPv6, IPv4 the third entry is taken.
        if (!chosen && it->ai_family == AF_INET6)
            chosen = it;
    }
    if (!chosen)
        return {};
    // The address is copied out as raw bytes since freeaddrinfo releases the list. The vector's
    // size later serves as the address length for connect.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chosen->ai_addr);
    return std::vector<uint8_t>(bytes, bytes + chosen->ai_addrlen);
}

// With numericOnly set, getaddrinfo asks no name service and a host name just gives the empty
// vector. Without it the call may block for a long time, so that form belongs on the lookup
// thread.
std::vector<uint8_t> Resolve(const std::string& host, int port, bool numericOnly)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0)
        return {};
    std::vector<uint8_t> address = ChooseAddress(list);
    freeaddrinfo(list);
    return address;
}

} // namespace

// A name lookup running on its own thread. The thread keeps the record
// alive, so a socket may give up on a lookup at any time.
struct NPAsyncTcpSocket::Lookup
{
    // Guards done and address, which the lookup thread writes and Update reads.
    std::mutex lock;
    bool done = false;
    std::vector<uint8_t> address; // empty when the name did not resolve
};

NPAsyncTcpSocket::NPAsyncTcpSocket(NPAsyncTcpSocketDelegate* delegate)
    : m_pDelegate(delegate), m_state(State::Idle), m_fd(-1), m_port(0), m_timeout(0.0), m_outSent(0), m_pendingError(0)
{}

NPAsyncTcpSocket::~NPAsyncTcpSocket()
{
    Disconnect();
}

void NPAsyncTcpSocket::ConnectToHost(const char* host, int port, double timeoutSeconds)
{
    m_host = host ? host : "";
    m_port = port;
    m_timeout = timeoutSeconds;
    m_started = std::chrono::steady_clock::now();

    // A bad port or empty host still enters Connecting with an error parked, so the caller hears
    // of it from Update and not from inside this call.
    if (port <= 0 || port > 65535 || m_host.empty()) {
        m_state = State::Connecting;
        m_pendingError = ERROR_OTHER;
        return;
    }
    // Parsing a numeric address needs no network, so it is done on the caller's thread. Only a
    // text that is not an address goes on to the lookup thread.
    m_address = Resolve(m_host, port, true);
    if (!m_address.empty()) {
        StartConnect();
        return;
    }
    m_state = State::Resolving;
    m_lookup = std::make_shared<Lookup>();
    // The thread captures copies of the record pointer, name and port but not this, so it may
    // outlive the socket.
    std::shared_ptr<Lookup> lookup = m_lookup;
    std::string name = m_host;
    std::thread([lookup, name, port]() {
        // The lookup runs before the lock is taken. Otherwise Update, which takes the same lock,
        // would wait for the name service.
        std::vector<uint8_t> address = Resolve(name, port, false);
        std::lock_guard<std::mutex> guard(lookup->lock);
        lookup->address = std::move(address);
        lookup->done = true;
    }).detach();
}

// Needs a resolved sockaddr in m_address, whose family decides the kind of socket opened. Failures
// are left in m_pendingError, which Update checks right after calling this.
void NPAsyncTcpSocket::StartConnect()
{
    m_state = State::Connecting;
    const sockaddr* address = reinterpret_cast<const sockaddr*>(m_address.data());
    m_fd = socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_fd < 0) {
        m_pendingError = ERROR_OTHER;
        return;
    }
    int one = 1;
    // Turns off Nagle's algorithm, so small packets leave at once and do not wait for earlier data
    // to be acknowledged.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // EINPROGRESS is the normal answer of a non-blocking connect; CheckConnect finds out later how
    // it ended.
    if (connect(m_fd, address, socklen_t(m_address.size())) != 0 && errno != EINPROGRESS)
        m_pendingError = ERROR_OTHER;
    // Even an immediate success is reported from Update, like every other event.
}

void NPAsyncTcpSocket::Write(const uint8_t* data, size_t length)
{
    if (m_state == State::Ended || data == nullptr || length == 0)
        return;
    // Bytes pass through the queue even when connected, so they cannot overtake earlier ones that
    // the kernel has not yet accepted.
    m_out.insert(m_out.end(), data, data + length);
    if (m_state == State::Connected && m_pendingError == 0 && !Flush())
        m_pendingError = ERROR_OTHER;
}

bool NPAsyncTcpSocket::TimedOut() const
{
    if (m_timeout <= 0.0)
        return false;
    // The clock starts in ConnectToHost, so lookup and connect share one allowance: with a limit
    // of 10 seconds, a lookup of 4 leaves 6 for the connect.
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - m_started;
    return waited.count() > m_timeout;
}

void NPAsyncTcpSocket::Update()
{
    if (m_pendingError != 0) {
        Fail(m_pendingError);
        return;
    }
    if (m_state == State::Resolving) {
        bool done = false;
        {
            // The guard has its own scope because m_lookup.reset() below may free the record
            // together with its mutex, which must be unlocked by then.
            std::lock_guard<std::mutex> guard(m_lookup->lock);
            done = m_lookup->done;
            if (done)
                m_address = m_lookup->address;
        }
        if (done) {
            m_lookup.reset();
            if (m_address.empty()) {
                Fail(ERROR_OTHER);
                return;
            }
            StartConnect();
            if (m_pendingError != 0) {
                Fail(m_pendingError);
                return;
            }
        } else if (TimedOut()) {
            Fail(ERROR_CONNECT_TIMEOUT);
            return;
        }
    }
    // These tests are not chained with else, so one call can go from a finished lookup to
    // connected and on to the first write and read. The state is read afresh because the delegate
    // may have disconnected meanwhile.
    if (m_state == State::Connecting)
        CheckConnect();
    if (m_state == State::Connected) {
        if (!Flush()) {
            Fail(ERROR_OTHER);
            return;
        }
        ReadAvailable();
    }
}

void NPAsyncTcpSocket::CheckConnect()
{
    pollfd p{m_fd, POLLOUT, 0};
    // The socket turns writable when the connect is over, whether it succeeded or not; SO_ERROR
    // tells which.
    if (poll(&p, 1, 0) > 0) {
        int error = 0;
        socklen_t size = sizeof(error);
        if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            Fail(ERROR_OTHER);
            return;
        }
        m_state = State::Connected;
        std::string host = m_host; // the delegate may disconnect us
        if (m_pDelegate)
            m_pDelegate->OnSocketConnected(host.c_str(), m_port);
        return;
    }
    if (TimedOut())
        Fail(ERROR_CONNECT_TIMEOUT);
}

// Sends until the queue is empty or the kernel accepts no more. A full send buffer still returns
// true and the rest waits for the next Update; false means the connection is broken.
bool NPAsyncTcpSocket::Flush()
{
    while (m_outSent < m_out.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE; a SIGPIPE would end the
        // process by default.
        ssize_t n = send(m_fd, m_out.data() + m_outSent, m_out.size() - m_outSent, MSG_NOSIGNAL);
        if (n > 0) {
            m_outSent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return false;
    }
    if (m_outSent == m_out.size()) {
        m_out.clear();
        // The sent front is erased only once it is at least half the queue, so the bytes moved
        // down never outnumber those dropped. Of 100 queued bytes, 30 sent just leaves the offset
        // at 30, while 50 sent moves the other 50 down and resets it to 0.
        m_outSent = 0;
    } else if (m_outSent >= m_out.size() / 2) {
        m_out.erase(m_out.begin(), m_out.begin() + std::ptrdiff_t(m_outSent));
        m_outSent = 0;
    }
    return true;
}

void NPAsyncTcpSocket::ReadAvailable()
{
    // Each delivery may close this socket; m_state tells.
    while (m_state == State::Connected && m_pDelegate) {
        NPRecvBuffer& in = m_pDelegate->ReadBuffer();
        uint8_t* tail = in.Reserve(READ_CHUNK);
        const size_t room = in.Room();
        ssize_t n = recv(m_fd, tail, room, 0);
        if (n > 0) {
            // The bytes are committed before delivery, so the delegate finds them already counted
            // in its buffer.
            in.Commit(size_t(n));
            m_pDelegate->OnSocketRead(tail, int(n));
            if (size_t(n) < room)
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        Fail(ERROR_OTHER); // 0: the peer closed; <0: reset or another failure
        return;
    }
}

// Disconnect clears m_pDelegate, so the pointer is saved first. The connection is closed before
// the report, but the object must outlive the callback, as Update reads m_state again after
// CheckConnect.
void NPAsyncTcpSocket::Fail(int code)
{
    NPAsyncTcpSocketDelegate* delegate = m_pDelegate;
    Disconnect();
    if (delegate)
        delegate->OnSocketWillDisconnect(code);
}

// May be called repeatedly and from inside a delegate callback, where the Ended state stops the
// read loop. Dropping m_lookup does not stop a running lookup thread; its result is simply never
// read.
void NPAsyncTcpSocket::Disconnect()
{
    m_pDelegate = nullptr;
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_lookup.reset();
    m_out.clear();
    m_outSent = 0;
    m_pendingError = 0;
    m_state = State::Ended;
}
