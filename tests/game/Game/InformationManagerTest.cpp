/*
 * Exercises the id stack with its thief entry, and the copying of the carrier's name into a
 * caller's buffer. The carrier tests share process-wide state: those that set a code through
 * NetworkState put the empty string back at the end, so that the next test does not inherit it.
 * Buffers are filled beforehand, which makes a missing terminator or an unwanted write visible.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "InformationManager.h"
#include "NetworkState.h"
#include "PerformanceStatistics.h"

namespace {

using Lumora::InformationManager;

TEST(InformationManager, ClearDropsOnlyTheNewestIdAndTheThief)
{
    InformationManager stack;
    for (const char* id : {"a", "b", "c"})
        stack.Push(id);
    stack.SetThiefInfo(Lumora::THIEF_LOOKING, "thief");
    // Clear takes one id off the top, not the whole stack: of a, b and c it leaves a and b, and it
    // resets the thief's status and id as well.
    stack.Clear();
    EXPECT_EQ(stack.GetSize(), 2);
    EXPECT_EQ(stack.Top(), "b");
    EXPECT_EQ(stack.GetThiefStatus(), Lumora::THIEF_NONE);
    EXPECT_EQ(stack.GetThiefID(), "");
}

TEST(InformationManager, EmptyStackPopAndTopAreHarmless)
{
    InformationManager stack;
    stack.Pop();
    EXPECT_EQ(stack.GetSize(), 0);
    EXPECT_EQ(stack.Top(), "");
}

TEST(PerformanceStatistics, KnownNetworkCodesBecomeTheCarrierName)
{
    struct Case
    {
        const char* carrier;
        const char* name;
    };
    // Known codes are matched whole: 4600 is a prefix of 46000, yet comes back unchanged, as does
    // text that is no code.
    const Case cases[] = {{"46000", "中国移动"}, {"46007", "中国移动"}, {"46001", "中国联通"},
                          {"46010", "中国联通"}, {"46003", "中国电信"}, {"Other Net", "Other Net"},
                          {"4600", "4600"}};
    for (const Case& c : cases) {
        NetworkState::SetCarrierName(c.carrier);
        char buffer[32];
        std::memset(buffer, 'x', sizeof(buffer));
        Lumora::PerformanceStatistics::GetTelecomOperName(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.name) << c.carrier;
    }
    NetworkState::SetCarrierName("");
}

TEST(PerformanceStatistics, NameNeedsRoomForItsTerminator)
{
    NetworkState::SetCarrierName("46000");
    struct Case
    {
        int size;
        const char* result;
    };
    // The Chinese name is four characters of three UTF-8 bytes, so it needs 12 + 1 bytes. With 12
    // the shorter raw code is written instead, and with 1 just the terminator fits.
    for (const Case c : {Case{1, ""}, Case{12, "46000"}, Case{13, "中国移动"}}) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = '\0';
        Lumora::PerformanceStatistics::GetTelecomOperName(buffer, c.size);
        EXPECT_STREQ(buffer, c.result) << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "nothing is written past the buffer";
    }
    NetworkState::SetCarrierName("");
}

// No buffer, or a size with no room at all, asks for nothing and writes
// nothing.
TEST(PerformanceStatistics, NoBufferOrNoRoomIsLeftAlone)
{
    NetworkState::SetCarrierName("46000");
    for (int size : {0, -1}) {
        char buffer[16] = "keep";
        Lumora::PerformanceStatistics::GetTelecomOperName(buffer, size);
        EXPECT_STREQ(buffer, "keep") << size;
    }
    Lumora::PerformanceStatistics::GetTelecomOperName(nullptr, 16);
    NetworkState::SetCarrierName("");
}

TEST(PerformanceStatistics, NoCarrierLeavesTheBufferAlone)
{
    NetworkState::SetCarrierName("");
    char buffer[16] = "keep";
    Lumora::PerformanceStatistics::GetTelecomOperName(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "keep");
}

} // namespace
