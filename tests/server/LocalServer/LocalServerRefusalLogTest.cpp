#include "LocalServerFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>

using namespace CSProto;

namespace {

using LocalServerRefusalLog = LocalServerFixture;

// The connections a log line of the kind accounts for: one for a line
// written, plus the count it tells of those held since the last one; a
// line of a stop tells only the held ones.
size_t Accounted(const std::string& line, const std::string& kind)
{
    if (line.find(kind) == std::string::npos)
        return 0;
    const std::string flushed = " more not logged one by one: ";
    const size_t told = line.find(flushed);
    if (told != std::string::npos)
        return std::strtoull(line.c_str(), nullptr, 10);
    const std::string more = " (and ";
    const size_t held = line.find(more);
    return 1 + (held == std::string::npos ? 0 : std::strtoull(line.c_str() + held + more.size(), nullptr, 10));
}

} // namespace

// Connections refused in a burst are logged at a bounded rate, and none is
// lost from the log: those held back within a second are told with the
// next line of their kind, or when the server stops.
TEST_F(LocalServerRefusalLog, EveryRefusedConnectionIsToldByTheTimeTheServerStops)
{
    const std::string kind = "its system account holds its most connections";
    namer = [](const sockaddr_in&, const sockaddr_in&) { return AccountNamed("holder"); };
    settings.maxConnectionsPerSystemAccount = 1;
    RestartServer();
    auto holder = Player("TOKEN-H", "PH");
    constexpr size_t kRefused = 6;
    for (size_t i = 0; i < kRefused; ++i) {
        RawGameClient over;
        over.openId = "PH";
        ASSERT_TRUE(over.Connect(server->Port()));
        over.Send(120);
        ASSERT_TRUE(over.WaitClosed()) << "a connection past its account's bound is closed";
    }
    server.reset();
    size_t accounted = 0;
    std::lock_guard<std::mutex> lock(logMutex);
    for (const std::string& line : log)
        accounted += Accounted(line, kind);
    EXPECT_EQ(kRefused, accounted);
}
