#include "GsServerLoop.h"
#include "RawGameClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// Answers each packet with its own bytes, as a handler answers what comes
// before a login: through Send with no word of a login.
class EchoHandler : public GsServerLoop::Handler
{
public:
    GsServerLoop* loop = nullptr;

    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override
    {
        loop->Send(connection, std::vector<uint8_t>(data, data + size));
        return true;
    }
    void OnDrop(int, GsServerLoop::Drop why) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_drops.push_back(why);
    }
    std::vector<GsServerLoop::Drop> Drops()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_drops;
    }

private:
    std::mutex m_mutex;
    std::vector<GsServerLoop::Drop> m_drops;
};

} // namespace

// A reply is no login: a connection the handler answers but never logs in
// is still closed at the login time-out, not kept until the far longer
// idle time-out of a logged-in player.
TEST(LocalServerLoop, AConnectionAnsweredButNeverLoggedInIsClosedAtTheLoginTimeOut)
{
    EchoHandler handler;
    GsServerLoop::Limits limits;
    limits.loginTimeout = std::chrono::seconds(2);
    limits.idleTimeout = std::chrono::minutes(10);
    GsServerLoop loop(handler, limits);
    handler.loop = &loop;
    ASSERT_TRUE(loop.Start());

    RawGameClient client;
    ASSERT_TRUE(client.Connect(loop.Port()));
    client.Send(122);
    EXPECT_TRUE(client.WaitClosed(60000)) << "kept open past the login time-out";
    loop.Stop();
    const std::vector<GsServerLoop::Drop> drops = handler.Drops();
    ASSERT_EQ(1u, drops.size());
    EXPECT_EQ(GsServerLoop::Drop::LoginTimeout, drops[0]);
}
