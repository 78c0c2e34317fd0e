// The socket receive path: bytes a game server sends arrive through a real
// loopback connection at the request layer (NPSocketService over
// NPIOSSocket), which splits them into packets with the codec's
// SplitPacket, decodes them and matches answers to requests, as the
// service tests drive it (TestPortwayService).
//
// Input: one mode byte (bit 0: log in first, which sends the login request
// 120 and treats a 120 answer with result 0 as the login; bit 1: queue two
// requests, 122 and 123, whose answers can then match), then chunks: a
// length byte (0: the rest of the input) and that many bytes, each chunk
// written by the peer and read by the service before the next one.
#include "FuzzSupport.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "TestPortwayService.h"
#include "gs_client_proto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Updates before a write is taken to be lost: loopback bytes are there at
// the next read, so this only bounds a service that stopped reading.
constexpr int kMostUpdates = 2000;

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The peer's listening socket, made once for the process.
int Listener(int* port)
{
    static int fd = -1;
    static int boundPort = 0;
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("socket harness: loopback listener");
            std::abort();
        }
        boundPort = ntohs(address.sin_port);
    }
    *port = boundPort;
    return fd;
}

template <class Done>
bool Pump(Done done)
{
    for (int i = 0; i < kMostUpdates; ++i) {
        NPSocketManager::Update(0.016f);
        if (done())
            return true;
        if (i > 10)
            poll(nullptr, 0, 1);
    }
    return false;
}

void Request(TestPortwayService& service, uint16_t cmd)
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    service.SendCrsMsg(cmd, reinterpret_cast<unsigned char*>(body.get()), int(CSProto::GsBody::BodySize(cmd)), nullptr,
                       nullptr);
}

void Run(fuzz::Input& in, TestPortwayService& service, int listener, int port)
{
    const uint8_t mode = in.Byte();
    service.UseHost("127.0.0.1", port);
    if (mode & 1)
        service.Login();
    else
        service.Connect();
    if (mode & 2) {
        Request(service, 122);
        Request(service, 123);
    }

    pollfd waiting{listener, POLLIN, 0};
    for (int i = 0; i < 100 && waiting.revents == 0; ++i) {
        NPSocketManager::Update(0.016f);
        poll(&waiting, 1, 10);
    }
    if (waiting.revents == 0)
        return;
    Fd peer(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0 || !Pump([&] { return service.GetSocketState() == NPSocketService::SOCKET_CONNECTED; }))
        return;

    unsigned int expected = service.GetRecvBytes(NETWORK_WIFI);
    while (in.Left() > 0 && service.GetSocketState() == NPSocketService::SOCKET_CONNECTED) {
        const uint8_t length = in.Byte();
        const std::string chunk = length == 0 ? in.Rest() : in.Take(length);
        if (chunk.empty())
            break;
        if (send(peer.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL) != ssize_t(chunk.size()))
            break;
        expected += unsigned(chunk.size());
        Pump([&] {
            return service.GetRecvBytes(NETWORK_WIFI) >= expected ||
                   service.GetSocketState() != NPSocketService::SOCKET_CONNECTED;
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    NetworkState::ForceType(NETWORK_WIFI);
    int port = 0;
    const int listener = Listener(&port);
    {
        auto service = std::make_unique<TestPortwayService>();
        fuzz::Input in(data, size);
        Run(in, *service, listener, port);
    }
    NPSocketManager::ShutDown();
    return 0;
}
