#include "DeploySettings.h"
#include "LoopbackListener.h"
#include "UrlSpeedTracker.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The explicit length is needed because the literal holds zero bytes, where the plain constructor
// would stop. The first four bytes are the whole size, 0x16 = 22. The literal is split before
// 1.5.1 because a hex escape takes in the hex digits that follow, so \x06 and 1 would merge.
const std::string kProbe("\x00\x00\x00\x16\x01\x33\x06\x1B\x00\x00\x00\x00\x04LUM\x06"
                         "1.5.1",
                         22);

// recv may deliver fewer bytes than asked, so the loop gathers until count is reached. An early
// close or an error returns the shorter string.
std::string ReadExactly(int fd, size_t count)
{
    std::string bytes;
    char buffer[64];
    while (bytes.size() < count) {
        ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// Without MSG_NOSIGNAL, writing to a client that has already gone would raise SIGPIPE and end the
// test program. A partial send continues from the sent offset.
void WriteAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Waits until the client closes its side.
void DrainUntilClosed(int fd)
{
    char buffer[64];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {}
}

// A loopback peer that runs one behaviour per accepted connection.
class Peer
{
public:
    explicit Peer(std::function<void(int)> behaviour)
    {
        EXPECT_TRUE(m_listener.Open());
        // The callback closes the descriptor after the behaviour returns, so behaviours must not
        // close it themselves. Whatever they capture by reference has to outlive the Peer.
        m_listener.StartAccepting([behaviour](int fd) {
            behaviour(fd);
            close(fd);
        });
    }
    uint16_t Port() const { return m_listener.Port(); }

private:
    LoopbackListener m_listener;
};

// Lets the tracker reach loopback by setting analytics.speedTestLocalTargets to 1; with 0 such
// targets are refused. Tests override further settings after SetUp has run.
class SpeedTester : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeploySettings::EnsureLoaded();
        DeploySettings::Set("analytics.speedServiceTag", "LUM");
        DeploySettings::Set("analytics.speedTestLocalTargets", 1);
    }
    void TearDown() override { DeploySettings::Clear(); }
    static UrlSpeedTracker& Tracker() { return UrlSpeedTracker::sharedInstance(); }
    static NSIPSource Target(uint16_t port, int protocolType) { return NSIPSource{"127.0.0.1", port, protocolType, 0}; }
};

TEST_F(SpeedTester, ProbeCarriesLengthCommandTagAndVersion)
{
    std::array<char, 22> probe = UrlSpeedTracker::makeProbe(0);
    EXPECT_EQ(kProbe, std::string(probe.data(), probe.size()));
    // A non-zero argument replaces the command bytes at offset 4, high byte first.
    probe = UrlSpeedTracker::makeProbe(7);
    EXPECT_EQ(std::string("\x00\x00\x00\x07", 4), std::string(probe.data() + 4, 4));
    // A tag that is not three printable characters falls back to ours.
    DeploySettings::Set("analytics.speedServiceTag", "TOOLONG");
    probe = UrlSpeedTracker::makeProbe(0);
    EXPECT_EQ("LUM", std::string(probe.data() + 13, 3));
}

TEST_F(SpeedTester, IpOutcomesAgainstLoopbackPeers)
{
    const std::string other(22, 'x');
    // Protocol type 0 stops after the connect, while 1 also sends the probe and expects the same
    // 22 bytes back. The errorInfo column holds the reply bytes that came in before a failure.
    struct Case
    {
        const char* what;
        int protocolType;
        std::function<void(int)> peer;
        int code;
        std::string errorInfo;
        bool replyTimed; // rspWaitTime, and rspReadTime when the reply was whole
        bool wholeReply;
    };
    // The one-byte reply is the first byte of the probe, which is zero, so errorInfo must be one
    // NUL character and not an empty string. A short reply gives -10005, a full one with wrong
    // content -10006.
    const Case cases[] = {
        {"connect only", 0, [](int) {}, 0, "", false, false},
        {"echo", 1, [](int fd) { WriteAll(fd, ReadExactly(fd, 22)); }, 0, "", true, true},
        {"closes after one byte", 1, [](int fd) { WriteAll(fd, ReadExactly(fd, 22).substr(0, 1)); }, -10005,
         std::string(1, '\0'), true, false},
        {"answers other bytes", 1,
         [&](int fd) {
             // The probe is read first because closing a socket with unread input can reset the
             // connection and lose the reply.
             ReadExactly(fd, 22);
             WriteAll(fd, other);
         },
         -10006, other, true, true},
        {"closes at once", 1, [](int) {}, -10005, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peer(c.peer);
        NSIPSource target = Target(peer.Port(), c.protocolType);
        AnaError error;
        std::shared_ptr<NSIPMonitor> result = Tracker().testIPConnection(&target, &error);
        ASSERT_TRUE(result);
        EXPECT_EQ(c.code, result->resultCode) << error.description;
        EXPECT_EQ(c.errorInfo, std::string(result->errorInfo.begin(), result->errorInfo.end()));
        EXPECT_EQ("127.0.0.1", result->destIp);
        EXPECT_EQ(peer.Port(), result->destPort);
        EXPECT_EQ(c.protocolType, result->protocolType);
        EXPECT_GE(result->connectTime, 0);
        EXPECT_EQ(c.protocolType == 1, result->reqSendTime >= 0);
        EXPECT_EQ(c.replyTimed, result->rspWaitTime >= 0);
        EXPECT_EQ(c.wholeReply, result->rspReadTime >= 0);
    }
}

TEST_F(SpeedTester, FailedConnectionsEndWithoutConnectTime)
{
    DeploySettings::Set("analytics.speedConnectTimeoutMs", 300);
    LoopbackListener refusing;
    // Connecting to this port is refused, while the full backlog of the second listener leaves the
    // client waiting until the 300 ms limit. The two must give different codes, -10002 and -10004,
    // with the same description.
    ASSERT_TRUE(refusing.Open(-1));
    LoopbackListener full;
    ASSERT_TRUE(full.Open(0));
    ASSERT_TRUE(full.FillBacklog());
    struct Case
    {
        const char* what;
        uint16_t port;
        int code;
    };
    const Case cases[] = {{"refused", refusing.Port(), -10002}, {"never accepted", full.Port(), -10004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSIPSource target = Target(c.port, 1);
        AnaError error;
        std::shared_ptr<NSIPMonitor> result = Tracker().testIPConnection(&target, &error);
        ASSERT_TRUE(result);
        EXPECT_EQ(c.code, result->resultCode);
        EXPECT_EQ(-1, result->connectTime);
        EXPECT_EQ("error connect to address in testConnectionSpeed", error.description);
        EXPECT_EQ(kAnalyticsErrorDomain, error.domain);
        EXPECT_NE(0, error.code);
    }
}

TEST_F(SpeedTester, SilentEchoPeerEndsAtTheReadTimeOut)
{
    // An early close gives the same -10005, so the wait time is what shows that the limit was
    // used. It is checked against 150 and not 200 to leave room for coarse timing.
    DeploySettings::Set("analytics.speedIoTimeoutMs", 200);
    Peer peer([](int fd) { DrainUntilClosed(fd); });
    NSIPSource target = Target(peer.Port(), 1);
    AnaError error;
    std::shared_ptr<NSIPMonitor> result = Tracker().testIPConnection(&target, &error);
    ASSERT_TRUE(result);
    EXPECT_EQ(-10005, result->resultCode);
    EXPECT_GE(result->rspWaitTime, 150);
    EXPECT_EQ("read tcp wait response fail in testConnectionSpeed", error.description);
}

TEST_F(SpeedTester, NonPublicTargetsAreRefusedOutsideTests)
{
    DeploySettings::Set("analytics.speedTestLocalTargets", 0);
    // The peer does accept connections, so a failure here comes from the address check and not
    // from a closed port.
    Peer peer([](int) {});
    NSIPSource target = Target(peer.Port(), 0);
    AnaError error;
    std::shared_ptr<NSIPMonitor> result = Tracker().testIPConnection(&target, &error);
    ASSERT_TRUE(result);
    EXPECT_EQ(-10002, result->resultCode);
    EXPECT_EQ(-1, result->connectTime);

    NSDomainSource url{"http://127.0.0.1:" + std::to_string(peer.Port()) + "/a", 0};
    std::shared_ptr<NSDomainMonitor> domain = Tracker().testDomainConnection(&url, &error);
    ASSERT_TRUE(domain);
    EXPECT_EQ(-1, domain->tcpTime);
    EXPECT_EQ("error connect to address in testConnectionSpeed", error.description);

    struct Address
    {
        const char* ip;
        bool isPublic;
    };
    const Address addresses[] = {
        {"127.0.0.1", false},   {"10.1.2.3", false},        {"172.16.0.1", false}, {"172.31.255.255", false},
        {"192.168.1.1", false}, {"169.254.10.10", false},   {"0.0.0.0", false},    {"100.64.0.1", false},
        {"224.0.0.1", false},   {"255.255.255.255", false}, {"8.8.8.8", true},     {"172.32.0.1", true},
        {"192.169.0.1", true},  {"100.128.0.1", true},
    };
    for (const Address& a : addresses) {
        in_addr parsed{};
        ASSERT_EQ(1, inet_pton(AF_INET, a.ip, &parsed));
        EXPECT_EQ(a.isPublic, UrlSpeedTracker::isPublicAddress(ntohl(parsed.s_addr))) << a.ip;
    }
}

TEST_F(SpeedTester, TargetsWithoutAddressOrUrlGiveNoResult)
{
    // An empty or null target gives a null result, unlike a failed connection, which still returns
    // a monitor.
    NSIPSource noIp{"", 80, 1, 0};
    NSDomainSource noUrl{"", 0};
    EXPECT_FALSE(Tracker().testIPConnection(&noIp, nullptr));
    EXPECT_FALSE(Tracker().testIPConnection(nullptr, nullptr));
    EXPECT_FALSE(Tracker().testDomainConnection(&noUrl, nullptr));
    EXPECT_FALSE(Tracker().testDomainConnection(nullptr, nullptr));
}

TEST_F(SpeedTester, RequestTextFromTheUrl)
{
    struct Case
    {
        const char* url;
        UrlSpeedTracker::UrlProblem problem;
        uint16_t port;
        const char* request;
    };
    using P = UrlSpeedTracker::UrlProblem;
    // User name, fragment and an empty query are left out, so /p?#f is requested as /p, and Host
    // carries no port even for 8080. Port 99999 is over the 65535 limit. Raw line breaks are
    // refused, since they would end the request line early.
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b?x=1", P::None, 8080,
         "GET /a/b?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"http://example.com/p", P::None, 80, "GET /p HTTP/1.1\r\nHost: example.com\r\nConnection: close\r\n\r\n"},
        {"http://user@h/p?#f", P::None, 80, "GET /p HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"},
        {"http://h", P::NoHostOrPath, 80, ""},
        {"http:///p", P::NoHostOrPath, 80, ""},
        {"nonsense", P::Unparsable, 80, ""},
        {"http://h:99999/p", P::Unparsable, 80, ""},
        {"http://h:x/p", P::Unparsable, 80, ""},
        {"http://h/a\r\nX-Forged: 1", P::Unparsable, 80, ""},
        {"http://h/\xC3\xA9", P::Unparsable, 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        UrlSpeedTracker::UrlParts parts;
        ASSERT_EQ(c.problem, UrlSpeedTracker::parseUrl(c.url, &parts));
        if (c.problem != P::None)
            continue;
        EXPECT_EQ(c.port, parts.port);
        EXPECT_EQ(c.request, UrlSpeedTracker::requestText(parts));
    }
}

TEST_F(SpeedTester, DomainTestFetchesFromThePeerAndTimesEachStep)
{
    // Both are declared before the peer, whose behaviour uses them by reference, so they are
    // destroyed after it.
    std::mutex lock;
    std::string request;
    Peer peer([&](int fd) {
        std::string seen;
        char c;
        while (seen.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1)
            seen += c;
        {
            std::lock_guard<std::mutex> guard(lock);
            request = seen;
        }
        // The request is stored before this reply goes out, so it is in place once the tracker has
        // its answer. One byte is enough to time the wait and the read.
        WriteAll(fd, "H");
    });
    const std::string port = std::to_string(peer.Port());
    NSDomainSource target{"http://127.0.0.1:" + port + "/a/b?x=1", 1};
    AnaError error;
    std::shared_ptr<NSDomainMonitor> result = Tracker().testDomainConnection(&target, &error);
    ASSERT_TRUE(result);
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ("GET /a/b?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", request);
    }
    EXPECT_EQ(target.url, result->destDomain);
    EXPECT_EQ(1, result->protocolType);
    EXPECT_EQ("127.0.0.1", result->targetIp);
    EXPECT_EQ(kAnaPersistTypeDomainMonitor, result->type);
    EXPECT_GE(result->dnsTime, 0);
    EXPECT_GE(result->tcpTime, 0);
    EXPECT_GE(result->reqSendTime, 1);
    EXPECT_GE(result->netWaitTime, 0);
    EXPECT_GE(result->rspRecvTime, 0);
    EXPECT_TRUE(error.description.empty()) << error.description;
}

TEST_F(SpeedTester, DomainFailuresKeepWhatWasMeasured)
{
    DeploySettings::Set("analytics.speedIoTimeoutMs", 200);
    Peer closing([](int) {});
    Peer silent([](int fd) { DrainUntilClosed(fd); });
    LoopbackListener refusing;
    ASSERT_TRUE(refusing.Open(-1));
    // The first three rows never connect. The last two connect and then fail before a response
    // byte arrives, so tcpTime is kept while the wait and receive times stay at -1.
    struct Case
    {
        std::string url;
        const char* message;
        bool connected;
    };
    const Case cases[] = {
        {"nonsense", "can not parse url in testConnectionSpeed", false},
        {"http://127.0.0.1", "url path error in testConnectionSpeed", false},
        {"http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", "error connect to address in testConnectionSpeed",
         false},
        {"http://127.0.0.1:" + std::to_string(closing.Port()) + "/",
         "read tcp wait response fail in testConnectionSpeed", true},
        {"http://127.0.0.1:" + std::to_string(silent.Port()) + "/",
         "read tcp wait response fail in testConnectionSpeed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        NSDomainSource target{c.url, 0};
        AnaError error;
        std::shared_ptr<NSDomainMonitor> result = Tracker().testDomainConnection(&target, &error);
        ASSERT_TRUE(result);
        EXPECT_EQ(c.message, error.description);
        EXPECT_EQ(c.connected, result->tcpTime >= 0);
        EXPECT_EQ(-1, result->netWaitTime);
        EXPECT_EQ(-1, result->rspRecvTime);
    }
}

} // namespace
