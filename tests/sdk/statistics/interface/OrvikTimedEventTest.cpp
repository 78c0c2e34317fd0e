/*
 * Tests custom events that are timed between a begin and an end call. A begin is remembered with
 * its id and values, and the matching end turns it into one stored event that carries the
 * duration. Time moves only through Advance, and CustomEvents reads the results from the store
 * once Orvik is idle. Reset drops the singletons and their files, so neither open begins nor rows
 * pass from one case to the next.
 */
#include "NetworkState.h"
#include "Orvik.h"
#include "OrvikDispatcher.h"
#include "OrvikHelper.h"
#include "OrvikStore.h"
#include "SdkClock.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using nlohmann::json;

// Strategy 6 keeps every event in the store, where the tests read them.
class OrvikTimedEvent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        // This must follow Reset, which clears the shared clock.
        SdkClock::SetShared(m_clock);
        NetworkState::ForceType(NetworkState::kMobile);
    }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        Orvik::destroyInstance();
        OrvikDispatcher::destroyInstance();
        OrvikStore::destroyInstance();
        OrvikHelper::destroyInstance();
        OrvikConfig::getInstance().reset();
        NetworkState::Reset();
        SdkClock::SetShared(nullptr);
        unlink((TestUserDir() + "/Documents/" + OrvikStore::kFileName).c_str());
        unlink((TestUserDir() + "/Library/Preferences/orvik.defaults.json").c_str());
    }

    // The configuration is set before getInstance() creates Orvik, so the parallel limit holds
    // from the first begin.
    void Start(uint32_t maxParallel = 1024)
    {
        OrvikConfigValues config;
        config.reportStrategy = 6;
        config.autoExceptionCaught = false;
        config.maxParallelTimingEvents = maxParallel;
        OrvikConfig::getInstance().set(config);
        Orvik::getInstance().waitUntilIdle();
    }

    // The custom events stored so far, in order.
    static std::vector<json> CustomEvents()
    {
        // Tracking is finished in the background, so the rows are complete only after this wait.
        Orvik::getInstance().waitUntilIdle();
        OrvikStoreSettings settings = OrvikStore::getInstance().settings();
        settings.maxLoadEventCount = 1000;
        OrvikStore::getInstance().setSettings(settings);
        std::vector<OrvikStoreEvent> rows;
        OrvikStore::getInstance().loadCachedEvents(rows);
        std::vector<json> events;
        for (const auto& row : rows) {
            json event = json::parse(row.content);
            // The store also takes events of other kinds, such as the environment event of a new
            // session; these are left out here. An event without "et" counts as 0.
            if (event.value("et", 0) == kOrvikEventCustom)
                events.push_back(event);
        }
        return events;
    }

    // Made once per fixture: a SetUp repeated inside a test goes on from the time already reached,
    // so the tests compare spans, not absolute times.
    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>(1.77e9);
};

// Durations are reported in whole seconds: 7.6 gives 7, and 0.4 gives 1 rather than 0. The values
// return under "kv" for key-value events and under "ar" for argument lists.
TEST_F(OrvikTimedEvent, EndReportsTheWholeSecondsSinceItsBegin)
{
    const struct
    {
        const char* name;
        bool keyValue;
        json values;
        double seconds;
        uint32_t duration;
    } cases[] = {
        {"arguments", false, json::array({"a", 2}), 7.6, 7},
        {"properties", true, json::object({{"k", "v"}}), 7, 7},
        {"same second", false, json::array(), 0.4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetUp();
        Start();
        if (c.keyValue)
            Orvik::trackCustomKeyValueEventBegin("level", c.values);
        else
            Orvik::trackCustomEventBegin("level", c.values);
        m_clock->Advance(c.seconds);
        if (c.keyValue)
            Orvik::trackCustomKeyValueEventEnd("level", c.values);
        else
            Orvik::trackCustomEventEnd("level", c.values);

        const auto events = CustomEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["ei"], "level");
        EXPECT_EQ(events[0]["du"], c.duration);
        EXPECT_EQ(events[0][c.keyValue ? "kv" : "ar"], c.values);
        EXPECT_NE(events[0]["si"], 0);
    }
}

// The begins lie at 0 and 5 seconds and the first end at 10. A duration of 10 shows that the
// second begin did not move the start, and the second end finds nothing open and adds no event.
TEST_F(OrvikTimedEvent, SecondBeginKeepsTheFirstStartAndOneEndClosesIt)
{
    Start();
    Orvik::trackCustomEventBegin("e", json::array({"a", "b"}));
    m_clock->Advance(5);
    Orvik::trackCustomEventBegin("e", json::array({"a", "b"}));
    m_clock->Advance(5);
    Orvik::trackCustomEventEnd("e", json::array({"a", "b"}));
    Orvik::trackCustomEventEnd("e", json::array({"a", "b"}));
    const auto events = CustomEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["du"], 10);
}

TEST_F(OrvikTimedEvent, EndMatchesOnlyTheSameIdAndValues)
{
    Start();
    // The values are chosen to look alike when their texts are run together: ["bc"] against
    // ["b","c"], and {"b":"c"} against {"bc":""}. Only a match that keeps their structure tells
    // them apart.
    Orvik::trackCustomEventBegin("e", json::array({"bc"}));
    Orvik::trackCustomKeyValueEventBegin("e", json::object({{"b", "c"}}));
    m_clock->Advance(3);
    // None of these was begun.
    Orvik::trackCustomEventEnd("e", json::array({"b", "c"}));
    Orvik::trackCustomEventEnd("e", std::nullopt);
    Orvik::trackCustomEventEnd("f", json::array({"bc"}));
    Orvik::trackCustomKeyValueEventEnd("e", json::object({{"bc", ""}}));
    // An empty id is refused, so even this matching pair reports nothing.
    Orvik::trackCustomEventBegin("", std::nullopt);
    Orvik::trackCustomEventEnd("", std::nullopt);
    EXPECT_TRUE(CustomEvents().empty());

    // The failed ends above left both begins open. They are closed here in reverse order, and the
    // stored events follow the order of the ends.
    Orvik::trackCustomKeyValueEventEnd("e", json::object({{"b", "c"}}));
    Orvik::trackCustomEventEnd("e", json::array({"bc"}));
    const auto events = CustomEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["kv"], json::object({{"b", "c"}}));
    EXPECT_EQ(events[1]["ar"], json::array({"bc"}));
}

TEST_F(OrvikTimedEvent, BeginsBeyondTheParallelLimitAreRefused)
{
    Start(2);
    // All three begins come before the first end, so no place is freed in between: e3 is refused
    // at the limit of 2, and its end finds nothing to close.
    for (const char* id : {"e1", "e2", "e3"})
        Orvik::trackCustomEventBegin(id, std::nullopt);
    for (const char* id : {"e1", "e2", "e3"})
        Orvik::trackCustomEventEnd(id, std::nullopt);
    const auto events = CustomEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["ei"], "e1");
    EXPECT_EQ(events[1]["ei"], "e2");
}

} // namespace
