/*
 * Runs Orvik through sessions, report strategies and host facts, on a manual clock, a forced
 * mobile network and a local HTTP server. A test sets the configuration with Start, tracks events,
 * waits until the queues are idle, and then looks at what was kept (Stored, from the database) or
 * what was sent (Received, decoded from the request bodies). Under strategy 6 the events stay in
 * the store, which is why the session tests use it. The singletons, the preferences and the
 * database are shared by the whole process, so Reset runs before and after a test, and again for
 * each case of a table.
 */
#include "NetworkState.h"
#include "Orvik.h"
#include "OrvikCodec.h"
#include "OrvikDispatcher.h"
#include "OrvikHelper.h"
#include "OrvikStore.h"
#include "SdkClock.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Both ends share this key: Start gives it to the dispatcher and Received decrypts with it.
const std::string kKey = "00112233445566778899aabbccddeeff";

class OrvikSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        // The clock, the network type and the route come after Reset, which would otherwise undo
        // the first two.
        m_clock = std::make_shared<SdkManualClock>(double(Noon()));
        SdkClock::SetShared(m_clock);
        NetworkState::ForceType(NetworkState::kMobile);
        m_server.Route("/mstat/report", TestHttpReply::Ok(""));
    }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        // Orvik goes first, ahead of the dispatcher and the store that its events pass through.
        // The files are unlinked last, when the instances are gone, so that the next case reads
        // nothing of this one.
        Orvik::destroyInstance();
        Orvik::setHostFacts({});
        OrvikDispatcher::destroyInstance();
        OrvikStore::destroyInstance();
        OrvikHelper::destroyInstance();
        OrvikConfig::getInstance().reset();
        NetworkState::Reset();
        SdkClock::SetShared(nullptr);
        unlink((TestUserDir() + "/Documents/" + OrvikStore::kFileName).c_str());
        unlink((TestUserDir() + "/Library/Preferences/orvik.defaults.json").c_str());
    }

    // 10:00 local time on some day, far from midnight.
    static time_t Noon()
    {
        struct tm local = {};
        local.tm_year = 126;
        local.tm_mon = 2;
        local.tm_mday = 10;
        // This leaves 14 hours to the next local midnight, which the midnight test counts on.
        local.tm_hour = 10;
        local.tm_isdst = -1;
        return mktime(&local);
    }

    // Sets the configuration before the first getInstance() creates Orvik, points the dispatcher
    // at the fake server, and waits until the startup work is done, so a test begins with an idle
    // instance. The config is taken by value because the report URL is filled in here.
    Orvik& Start(OrvikConfigValues config)
    {
        config.statReportURL = m_server.Url("/mstat/report");
        OrvikConfig::getInstance().set(config);
        Orvik& orvik = Orvik::getInstance();
        OrvikDispatcherSettings settings;
        settings.reportUrl = m_server.Url("/mstat/report");
        settings.rc4Key = kKey;
        OrvikDispatcher::getInstance().setSettings(settings);
        orvik.waitUntilIdle();
        return orvik;
    }

    static std::vector<nlohmann::json> Stored()
    {
        OrvikStoreSettings settings = OrvikStore::getInstance().settings();
        // One load returns at most maxLoadEventCount rows, so the limit is raised to see them all.
        // It stays raised on this store after the call.
        settings.maxLoadEventCount = 1000;
        OrvikStore::getInstance().setSettings(settings);
        std::vector<OrvikStoreEvent> rows;
        OrvikStore::getInstance().loadCachedEvents(rows);
        std::vector<nlohmann::json> events;
        for (const auto& row : rows)
            events.push_back(nlohmann::json::parse(row.content));
        return events;
    }

    // Every event object the fake server received, in order.
    std::vector<nlohmann::json> Received()
    {
        std::vector<nlohmann::json> events;
        for (const std::string& body : m_server.Bodies("/mstat/report")) {
            std::vector<uint8_t> bytes(body.begin(), body.end());
            // RC4 is symmetric: the same call that encrypts also decrypts.
            OrvikCodec::ChiperRC4(bytes, kKey);
            // Bodies from 256 bytes on: a 4-byte length, then gzip.
            if (!bytes.empty() && bytes[0] != '[') {
                // A plain body begins with the '[' of its JSON array, so another first byte marks
                // a packed one.
                std::vector<uint8_t> unpacked;
                EXPECT_EQ(OrvikCodec::GUnzip(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), unpacked), 0);
                bytes = unpacked;
            }
            // With exceptions turned off, a malformed body gives a discarded value instead of
            // throwing out of the test.
            nlohmann::json array = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            for (auto& event : array)
                events.push_back(event);
        }
        return events;
    }

    std::shared_ptr<SdkManualClock> m_clock;
    TestHttpServer m_server;
};

} // namespace

// Opening the first session stores an environment event (et 2). A configured mivo adds a second
// event (et 1001) behind it, so the store holds one or two rows, in that order.
TEST_F(OrvikSessionTest, FirstCheckReportsTheEnvironmentThenTheAccount)
{
    for (bool withMivo : {false, true}) {
        Reset();
        // SetUp has to run again because Reset took the shared clock away.
        SetUp();
        OrvikConfigValues config;
        config.reportStrategy = 6;
        if (withMivo)
            config.mivo = "account-1";
        Orvik& orvik = Start(config);
        const uint32_t sid = orvik.getSessionID(true);
        EXPECT_NE(sid, 0u);
        orvik.waitUntilIdle();
        std::vector<nlohmann::json> events = Stored();
        ASSERT_EQ(events.size(), withMivo ? 2u : 1u);
        EXPECT_EQ(events[0]["et"], 2);
        EXPECT_EQ(events[0]["si"], sid);
        EXPECT_EQ(events[0]["ev"]["os"], 2);
        EXPECT_EQ(events[0]["ev"]["sv"], "1.0.0");
        EXPECT_EQ(events[0]["ut"], 0);
        if (withMivo) {
            EXPECT_EQ(events[1]["et"], 1001);
            EXPECT_EQ(events[1]["mivo"], "account-1");
        }
    }
}

// What the host gives fills the identity every event carries ("ui", "mc"),
// the environment of the session and the user row.
TEST_F(OrvikSessionTest, HostFactsFillTheEnvironmentAndTheUser)
{
    struct Case
    {
        int width, height;
        const char* resolution;
    } cases[] = {{960, 640, "960x640"}, {0, 0, "0x0"}};
    for (const Case& c : cases) {
        Reset();
        SetUp();
        OrvikHostFacts facts;
        facts.deviceId = "0A1B2C3D4E5F";
        facts.appVersion = "2.3.4";
        facts.language = "pt-BR";
        facts.screenWidth = c.width;
        facts.screenHeight = c.height;
        // The facts must be given after Reset, which empties them, and before Start creates the
        // instance.
        Orvik::setHostFacts(facts);
        OrvikConfigValues config;
        config.reportStrategy = 6;
        Orvik& orvik = Start(config);
        orvik.getSessionID(true);
        orvik.waitUntilIdle();
        std::vector<nlohmann::json> events = Stored();
        ASSERT_EQ(events.size(), 1u) << c.resolution;
        EXPECT_EQ(events[0]["ui"], "0A1B2C3D4E5F");
        EXPECT_EQ(events[0]["mc"], "0A1B2C3D4E5F");
        EXPECT_EQ(events[0]["ev"]["av"], "2.3.4");
        EXPECT_EQ(events[0]["ev"]["lg"], "pt-BR");
        EXPECT_EQ(events[0]["ev"]["sr"], c.resolution);
        std::optional<User> user = OrvikStore::getInstance().loadUser();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->uid, "0A1B2C3D4E5F");
        EXPECT_EQ(user->appVer, "2.3.4");
    }
}

// The limit is inclusive under the default timeout: a pause of 29 seconds keeps the session, one
// of 30 starts another.
TEST_F(OrvikSessionTest, IdleTimeoutStartsANewSession)
{
    struct Case
    {
        double idle;
        bool fresh;
    } cases[] = {{29, false}, {30, true}};
    for (const auto& c : cases) {
        Reset();
        SetUp();
        OrvikConfigValues config;
        config.reportStrategy = 6;
        Orvik& orvik = Start(config);
        const uint32_t first = orvik.getSessionID(true);
        m_clock->Advance(c.idle);
        const uint32_t second = orvik.getSessionID(true);
        EXPECT_EQ(second != first, c.fresh) << c.idle;
    }
}

TEST_F(OrvikSessionTest, LocalMidnightEndsTheSessionWithoutAPause)
{
    OrvikConfigValues config;
    config.reportStrategy = 6;
    // A timeout this long rules out the idle limit, so only the change of day can end the session.
    config.sessionTimeoutSecs = 1000000;
    Orvik& orvik = Start(config);
    const uint32_t first = orvik.getSessionID(false);
    // 10:00 plus 13:59 is 23:59 of the same day; the 120 seconds after that reach 00:01 of the
    // next.
    m_clock->Advance(13 * 3600 + 59 * 60);
    EXPECT_EQ(orvik.getSessionID(false), first);
    m_clock->Advance(120);
    EXPECT_NE(orvik.getSessionID(false), first);
}

// The environment event counts toward the cap too. With a cap of 5 it takes the first place, e0 to
// e3 take the other four, and e4 is dropped.
TEST_F(OrvikSessionTest, SessionCapDropsTheSixthEvent)
{
    OrvikConfigValues config;
    config.reportStrategy = 6;
    config.maxSessionStatReportCount = 5;
    Orvik& orvik = Start(config);
    orvik.getSessionID(true);
    for (int i = 0; i < 5; ++i)
        Orvik::trackError("e" + std::to_string(i));
    orvik.waitUntilIdle();
    std::vector<nlohmann::json> events = Stored();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0]["et"], 2);
    EXPECT_EQ(events[4]["er"], "e3");
}

TEST_F(OrvikSessionTest, PeriodicStrategyFirstEventOnlySetsTheTimeStamp)
{
    OrvikConfigValues config;
    config.reportStrategy = 5;
    config.sendPeriodMinutes = 10;
    Orvik& orvik = Start(config);
    orvik.getSessionID(true);
    orvik.waitUntilIdle();
    // The clock has not moved since Start, so this is also the time the first event was handled.
    const uint32_t start = uint32_t(m_clock->Now());
    EXPECT_EQ(Orvik::storedSentTime(), start);
    EXPECT_EQ(m_server.Hits("/mstat/report"), 0);

    m_clock->Advance(60);
    Orvik::trackError("within");
    orvik.waitUntilIdle();
    EXPECT_EQ(m_server.Hits("/mstat/report"), 0);
    EXPECT_EQ(Orvik::storedSentTime(), start);

    // 60 + 600 = 660 seconds have now passed since the stamp, more than the period of 600. The
    // send takes along what waited: the environment event, "within" and "after", three in all, and
    // moves the stamp to start + 660.
    m_clock->Advance(600);
    Orvik::trackError("after");
    orvik.waitUntilIdle();
    std::vector<nlohmann::json> sent = Received();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["er"], "after");
    EXPECT_EQ(Orvik::storedSentTime(), start + 660);
    EXPECT_TRUE(Stored().empty());
}

// SetUp forces a mobile network, so the environment event and the error are both thrown away: they
// are neither sent nor kept for later.
TEST_F(OrvikSessionTest, WifiOnlyStrategyDropsWithoutWifi)
{
    OrvikConfigValues config;
    config.reportStrategy = 7;
    Orvik& orvik = Start(config);
    orvik.getSessionID(true);
    Orvik::trackError("dropped");
    orvik.waitUntilIdle();
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(m_server.Hits("/mstat/report"), 0);
}

TEST_F(OrvikSessionTest, ImmediateStrategySendsAloneAndStoresOnFailure)
{
    OrvikConfigValues config;
    config.reportStrategy = 1;
    Orvik& orvik = Start(config);
    orvik.getSessionID(true);
    orvik.waitUntilIdle();
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0]["et"], 2);

    // From here on the server answers 500, and an event that cannot be delivered goes into the
    // store.
    m_server.Route("/mstat/report", TestHttpReply::Status(500, "Server Error", ""));
    Orvik::trackError("kept");
    orvik.waitUntilIdle();
    std::vector<nlohmann::json> stored = Stored();
    // Only "kept" is there: the environment event was delivered before and left no row.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["er"], "kept");
}

// The manual clock stands still between the two calls, so the time alone cannot tell the ids
// apart.
TEST_F(OrvikSessionTest, SessionIdsDoNotRepeatWithinOneSecond)
{
    OrvikConfigValues config;
    config.reportStrategy = 6;
    Orvik& orvik = Start(config);
    const uint32_t a = orvik.generateSessionID();
    const uint32_t b = orvik.generateSessionID();
    EXPECT_NE(a, b);
    EXPECT_NE(a, 0u);
}
