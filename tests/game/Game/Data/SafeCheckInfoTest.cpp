/*
 * Checks the record of times between links, which are sorted into a histogram by thresholds, and
 * the counters for items in use. A link's time is either passed in or taken from the clock, and
 * each interval is measured from the link before it, so the order of the calls matters.
 */
#include "SafeCheckInfo.h"
#include "v3oTimer.h"

#include <gtest/gtest.h>

using Lumora::SafeCheckInfo;

// A bucket counts intervals strictly below its threshold: 150 falls under 200, 200 under 500 and
// 999 under 1000, while 1000 is below none and is not counted.
TEST(SafeCheckInfo, IntervalsFallIntoTheFirstBucketAboveThem)
{
    SafeCheckInfo info;
    for (int t : {200, 500, 1000})
        info.AddThreshold(t);
    // Links at 150, 200, 999 and 1000 ms after the previous one.
    uint32_t now = 5000;
    info.AddCheckAt(now); // the first link is measured from 0 and falls outside
    for (uint32_t interval : {150u, 200u, 999u, 1000u}) {
        now += interval;
        info.AddCheckAt(now);
    }
    EXPECT_EQ(info.m_Histogram, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(info.m_uLastLinkTime, now);

    // The low clock bits wrap: the interval is still 100 ms.
    info.AddCheckAt(0xFFFFFFF0u);
    // Unsigned subtraction gives 0x54 - 0xFFFFFFF0 = 0x64, which is 100, so the first bucket rises
    // to 2. The jump to 0xFFFFFFF0 just before must be read as unsigned too: as a negative number
    // it would land in that same bucket.
    info.AddCheckAt(0x00000054u);
    EXPECT_EQ(info.m_Histogram[0], 2);
}

TEST(SafeCheckInfo, ALinkIsTimedByTheClock)
{
    SafeCheckInfo info;
    const uint32_t before = static_cast<uint32_t>(v3oTimerGetUST());
    info.AddCheck();
    const uint32_t after = static_cast<uint32_t>(v3oTimerGetUST());
    // Comparing differences rather than the times themselves keeps the check right if the low 32
    // bits wrap between the two readings.
    EXPECT_LE(info.m_uLastLinkTime - before, after - before) << "the low clock bits at the link";
}

TEST(SafeCheckInfo, WithoutThresholdsOnlyTheLastLinkTimeMoves)
{
    SafeCheckInfo info;
    info.AddCheckAt(1234u);
    EXPECT_EQ(info.m_uLastLinkTime, 1234u);
    EXPECT_TRUE(info.m_Histogram.empty());
}

TEST(SafeCheckInfo, ItemsCountOnlyWhileInUseAndClearKeepsThresholds)
{
    SafeCheckInfo info;
    info.AddThreshold(300);
    info.UseItem(2);
    // A use before the slot is marked as in use is not counted.
    EXPECT_EQ(info.m_ItemUseCount[2], 0);
    info.ItemInUse(0);
    info.UseItem(0);
    EXPECT_EQ(info.m_ItemUseCount[0], 1) << "slot 0 is the first item's";
    info.ItemInUse(2);
    info.ItemInUse(16);
    info.ItemInUse(-1);
    info.UseItem(2);
    info.UseItem(2);
    info.UseItem(40);
    EXPECT_EQ(info.m_ItemInUse[2], 1);
    EXPECT_EQ(info.m_ItemUseCount[2], 2);

    info.AddCheckAt(100);
    info.UseAttachBomb(3, 4, 32);
    info.m_iPauseTime = 70;
    info.Clear();
    EXPECT_EQ(info.m_ItemInUse[2], 0);
    EXPECT_EQ(info.m_ItemUseCount[2], 0);
    EXPECT_EQ(info.m_uLastLinkTime, 0u);
    EXPECT_EQ(info.m_iPauseTime, 0);
    EXPECT_TRUE(info.m_AttachBombs.empty());
    // Clear empties the counts but keeps one zeroed bucket for each threshold, so counting can go
    // on; Init below removes the thresholds as well.
    EXPECT_EQ(info.m_Thresholds, (std::vector<int32_t>{300}));
    EXPECT_EQ(info.m_Histogram, (std::vector<int32_t>{0}));

    info.Init();
    EXPECT_TRUE(info.m_Thresholds.empty());
    EXPECT_TRUE(info.m_Histogram.empty());
}
