#pragma once

#include "FakeGameServer.h"
#include "GsBody.h"
#include "NPMemberSlot2.h"
#include "NPMemberSlot3.h"
#include "NPPortwaySocketService.h"
#include "NPSocketManager.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Runs socket manager updates until done() holds or the time is up. Real
// sockets need real time; only the request layer's clock is ever faked.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        NPSocketManager::Update(0.016f);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One packet of the command with a zeroed body, as the codec packs it.
inline std::vector<uint8_t> TestPacket(uint16_t cmd, uint32_t sequenceId)
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    return FakeGameServer::BuildPacket(cmd, sequenceId, "P1", *body);
}

// Updates for a while, for checking that something does not happen.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Records what the request layer calls: answers, failures, notifications.
class Recorder
{
public:
    std::vector<unsigned int> successes;                // sequence ids
    std::vector<std::pair<int, unsigned int>> failures; // code, sequence id
    std::vector<std::pair<int, unsigned int>> notes;    // tag, command
    int tag = 0;
    std::function<void()> onNote; // run inside a notification

    void OnFailure(int code, unsigned int sequenceId) { failures.emplace_back(code, sequenceId); }
    void OnNote(unsigned int cmd, const unsigned char*, unsigned int)
    {
        notes.emplace_back(tag, cmd);
        if (onNote)
            onNote();
    }

    // Any answer whose body decodes as the catalogue's body of its command.
    std::unique_ptr<NPRequestSuccessSlot> Success() { return std::make_unique<AnyReply>(this); }
    std::unique_ptr<NPRequestFailureSlot> Failure()
    {
        return std::make_unique<NPMemberSlot2<Recorder, int, unsigned int>>(this, &Recorder::OnFailure);
    }
    std::unique_ptr<NPNotificationSlot> Note()
    {
        return std::make_unique<NPMemberSlot3<Recorder, unsigned int, const unsigned char*, unsigned int>>(
            this, &Recorder::OnNote);
    }

private:
    class AnyReply : public NPRequestSuccessSlot
    {
    public:
        explicit AnyReply(Recorder* recorder) : m_recorder(recorder) {}
        int Invoke(unsigned int cmd, const unsigned char* body, unsigned int length, unsigned int sequenceId) override
        {
            auto decoded = std::make_unique<CSProto::GsBody>();
            decoded->construct(cmd);
            int rc = decoded->unpack(cmd, body, length, nullptr, 0);
            if (rc == 0)
                m_recorder->successes.push_back(sequenceId);
            return rc;
        }
        void* GetThis() const override { return m_recorder; }

    private:
        Recorder* m_recorder;
    };
};

// A TCP socket of the test bound to 127.0.0.1 at a port the system picks,
// listening with the given backlog, or only bound (connections are refused).
class RawListener
{
public:
    explicit RawListener(int backlog)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t size = sizeof(addr);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &size);
        m_port = ntohs(addr.sin_port);
        if (backlog >= 0)
            listen(m_fd, backlog);
    }
    ~RawListener()
    {
        for (int fd : m_fillers)
            close(fd);
        close(m_fd);
    }
    uint16_t Port() const { return m_port; }
    int Fd() const { return m_fd; }

    // Connects without accepting until a connect no longer completes: the
    // accept queue is full and further connects hang.
    bool FillBacklog()
    {
        for (int i = 0; i < 64; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            m_fillers.push_back(fd);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(m_port);
            connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 200) == 0)
                return true;
        }
        return false;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    std::vector<int> m_fillers;
};
