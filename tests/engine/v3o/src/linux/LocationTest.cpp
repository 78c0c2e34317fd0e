/*
 * Drives location requests through the LUMORA_LOCATION variable, which stands in for the device. A
 * request made with the variable set is answered through the main thread queue, so the tests call
 * Drain to play the next frame and count the callbacks. The variable, the queue and the last fix
 * are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "v3oLocation.h"
#include "v3oMainThreadQueue.h"

namespace {

struct Location : testing::Test
{
    void SetUp() override
    {
        v3oLocationReset();
        v3oMainThreadQueue::Clear();
    }
    void TearDown() override
    {
        unsetenv("LUMORA_LOCATION");
        v3oLocationReset();
        // Queued callbacks hold a pointer to this fixture, so none may stay behind to run after it
        // is gone.
        v3oMainThreadQueue::Clear();
    }
    int successes = 0;
    std::vector<int> failures;
    void Request()
    {
        DeviceGetLocation([this] { ++successes; }, [this](int code) { failures.push_back(code); });
    }
};

} // namespace

TEST_F(Location, DisabledServicesFailAtOnceWithZero)
{
    unsetenv("LUMORA_LOCATION");
    Request();
    // Checked before the queue is drained: this failure comes from within the request itself. The
    // size check after the drain shows it is not reported again.
    EXPECT_EQ(failures, std::vector<int>{0});
    v3oMainThreadQueue::Drain();
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(Location, AFixArrivesAtTheNextFrameOnce)
{
    setenv("LUMORA_LOCATION", "116.39,39.91", 1);
    EXPECT_EQ(GetLongitude(), 0.0);
    Request();
    EXPECT_EQ(successes, 0);
    v3oMainThreadQueue::Drain();
    // The second drain shows that the callback was used up by the first.
    v3oMainThreadQueue::Drain();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(failures.empty());
    EXPECT_DOUBLE_EQ(GetLongitude(), 116.39);
    EXPECT_DOUBLE_EQ(GetLatitude(), 39.91);
}

TEST_F(Location, ANewRequestReplacesThePendingPair)
{
    setenv("LUMORA_LOCATION", "1,2", 1);
    int first = 0;
    DeviceGetLocation([&] { ++first; }, [&](int) { ++first; });
    Request();
    v3oMainThreadQueue::Drain();
    // Both callbacks of the first pair raise this count, so 0 means the replaced request got
    // neither a success nor a failure.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(successes, 1);
}

TEST_F(Location, AnUnreadableFixFailsWithOne)
{
    setenv("LUMORA_LOCATION", "east,north", 1);
    Request();
    v3oMainThreadQueue::Drain();
    EXPECT_EQ(failures, std::vector<int>{1});
}

// The limits themselves count as in range, 180 for longitude and 90 for latitude. A NaN has to be
// refused explicitly or by a test that it fails, since it compares false with both limits.
TEST(LocationText, OnlyTwoNumbersInRangeAreAFix)
{
    struct
    {
        const char* text;
        bool ok;
    } rows[] = {
        {"116.39,39.91", true}, {"-180,-90", true}, {"181,0", false}, {"0,91", false},  {"1", false},
        {"1,", false},          {",1", false},      {"1,2,3", false}, {"nan,1", false}, {"", false},
    };
    for (const auto& row : rows) {
        double lon = 0, lat = 0;
        EXPECT_EQ(v3oParseLocation(row.text, lon, lat), row.ok) << row.text;
    }
}
