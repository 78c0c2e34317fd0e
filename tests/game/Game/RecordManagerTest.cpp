#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "RandomGenerator.h"
#include "RecordManager.h"
#include "TimeWraper.h"

using Lumora::RecordManager;

namespace {

class RecordManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Lumora::RandomGenerator::SetSeedRecorder(nullptr);
        RecordManager::Destroy();
    }
    static RecordManager& Recorder() { return RecordManager::Instance(); }
};

std::string NameAt(std::time_t now)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    Lumora::TimeWraper::GetTimeInfo(now, &year, &month, &day, &hour, &minute, nullptr);
    char name[64];
    std::snprintf(name, sizeof(name), "Record_%d-%d-%d_%d-%d", year, month, day, hour, minute);
    return name;
}

TEST_F(RecordManagerTest, OneInstanceMadeOnFirstUseAndMadeAgainAfterDestroy)
{
    RecordManager& first = RecordManager::Instance();
    EXPECT_EQ(&RecordManager::Instance(), &first);
    first.StoreScreen(960, 640);
    RecordManager::Destroy();
    EXPECT_EQ(RecordManager::Instance().GetScreenWidth(), 0) << "a fresh recorder";
}

// The random source hands over every seed it takes from the clock; they
// come back in order, then 0.
TEST_F(RecordManagerTest, SeedsOfTheRandomSourceComeBackInOrderThenZero)
{
    Lumora::RandomGenerator::SetSeedRecorder(&Recorder());
    Lumora::RandomGenerator::Init();
    Recorder().SaveRandSeed(7);
    const uint32_t fromClock = Recorder().GetRandSeed();
    EXPECT_EQ(Recorder().GetRandSeed(), 7u);
    EXPECT_EQ(Recorder().GetRandSeed(), 0u);
    EXPECT_EQ(Recorder().GetRandSeed(), 0u);
    // The seed was the one the source used: seeding with it again repeats
    // the sequence.
    const int drawn = Lumora::RandomGenerator::Rand(1 << 30);
    Lumora::RandomGenerator::Init(fromClock);
    EXPECT_EQ(Lumora::RandomGenerator::Rand(1 << 30), drawn);
}

// Nothing switches the recorder on: the switches leave it off, no frame time
// is kept, nothing is replayed.
TEST_F(RecordManagerTest, TheRecorderStaysOffWhateverItIsAsked)
{
    RecordManager& r = Recorder();
    r.SetEnbale(true);
    r.SetRecordPercent(50);
    r.SaveRecordFile();
    r.AppendFrameTime(33);
    EXPECT_EQ(r.GetMode(), RecordManager::MODE_OFF);
    EXPECT_FALSE(r.IsReplaying());
    EXPECT_FALSE(r.IsRecordLoaded());
    EXPECT_EQ(r.PopFrameTime(), 0u);
    EXPECT_EQ(r.GetRecordFileName(), "") << "no record file is named or written";
}

TEST_F(RecordManagerTest, KeepsWhatTheFrameDriverHandsIt)
{
    RecordManager& r = Recorder();
    r.StoreScreen(1136, 640);
    r.StoreLevels(0, 2);
    r.Update(41, true);
    r.Update(42, false);
    EXPECT_EQ(r.GetScreenWidth(), 1136);
    EXPECT_EQ(r.GetScreenHeight(), 640);
    EXPECT_EQ(r.GetMemoryLevel(), 0);
    EXPECT_EQ(r.GetPerformanceLevel(), 2);
    EXPECT_EQ(r.GetFrame(), 42u);
}

TEST_F(RecordManagerTest, RecordFileNameIsTheLocalDateAndTime)
{
    const std::time_t before = std::time(nullptr);
    Recorder().InitRecordFileName();
    const std::time_t after = std::time(nullptr);
    const std::string name = Recorder().GetRecordFileName();
    // A minute may turn between the two readings.
    EXPECT_TRUE(name == NameAt(before) || name == NameAt(after)) << name;
}

} // namespace
