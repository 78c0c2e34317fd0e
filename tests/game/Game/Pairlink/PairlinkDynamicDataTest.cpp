/*
 * Checks the gameplay tuning data shared by Pairlink games: its default tables, how server values
 * replace them, the attach-bomb draw and the output dump. The data is one static object, so the
 * fixture resets it after each test. Values go in through the two SetDynamicGameplayData
 * overloads, one for ServerGameplayValues and one for a CltConfig record, and are read back from
 * s_DynamicGameplayData. Storing the data also has side effects, which are seen through the fake
 * stores and g_outputFileName: the customer mode is saved, and a dump switch of 1 writes the
 * output lines to a file.
 */
#include "FakeQueries.h"
#include "LoginMessages.h"
#include "PairlinkModeConfig.h"
#include "RandomGenerator.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using namespace Lumora;
using Data = PairlinkModeConfig::DynamicGameplayData;

namespace {

class DynamicData : public ::testing::Test
{
protected:
    // The data outlives the test object. Without this reset, the test of the default rows would
    // depend on which tests ran before it.
    void TearDown() override { PairlinkModeConfig::ResetDynamicGameplayData(); }

    FakeStoreQueries stores; // the save file's customer mode, the game data's output lines
};

// Compares one time row with exact bounds and counts. The bounds are whole numbers, which a float
// holds exactly, so plain equality is enough.
void ExpectRow(const PairlinkModeConfig::RandomnessGameplayData* row, float from, float to, int doubles, int quadruples)
{
    // The assertion guards the reads below, but it leaves just this helper: after a null row the
    // calling test is marked failed and still goes on.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->timeFrom, from);
    EXPECT_EQ(row->timeTo, to);
    EXPECT_EQ(row->doubleCount, doubles);
    EXPECT_EQ(row->quadrupleCount, quadruples);
}

} // namespace

TEST_F(DynamicData, DefaultRowsByTimeAndByStage)
{
    const Data& d = PairlinkModeConfig::s_DynamicGameplayData;
    // A time outside the table, such as -1 or 20000, is expected to give a row of zeros and not a
    // null pointer. The last row runs to 9999, so 100 seconds still falls in it.
    const struct
    {
        float seconds;
        float from;
        float to;
        int doubles;
        int quadruples;
    } cases[] = {
        {5.0f, 4, 6, 1, 0},  {6.5f, 6, 7, 0, 0}, {100.0f, 43, 9999, 0, 4},
        {-1.0f, 0, 0, 0, 0}, {1.0f, 0, 1, 0, 0}, {20000.0f, 0, 0, 0, 0}, {27.0f, 25, 30, 2, 2},
        // Every other row, inside it: the one-second rows between the
        // marked stretches draw no mark.
        {2.0f, 1, 3, 0, 0},    {3.5f, 3, 4, 0, 0},    {9.0f, 7, 12, 2, 0},   {12.5f, 12, 13, 0, 0},
        {15.0f, 13, 18, 2, 1}, {18.5f, 18, 19, 0, 0}, {21.0f, 19, 24, 2, 1}, {24.5f, 24, 25, 0, 0},
        {30.5f, 30, 31, 0, 0}, {33.0f, 31, 36, 1, 3}, {36.5f, 36, 37, 0, 0}, {39.0f, 37, 42, 1, 3},
        {42.5f, 42, 43, 0, 0},
    };
    for (const auto& c : cases) {
        // Adds the looked-up time to a failure message, which would otherwise point at the same
        // helper line for each case.
        SCOPED_TRACE(c.seconds);
        ExpectRow(d.GetRandomDataByTime(c.seconds), c.from, c.to, c.doubles, c.quadruples);
    }
    EXPECT_EQ(d.GetRandomDataByStage(3)->doubleCount, 2);
    EXPECT_EQ(d.GetRandomDataByStage(3)->quadrupleCount, 0);
    EXPECT_EQ(d.GetRandomDataByStage(4)->doubleCount, 2);
    EXPECT_EQ(d.GetRandomDataByStage(4)->quadrupleCount, 1);
    // Stage 11 has no row of its own and gets the one for stage 10, so later stages keep the last
    // row's counts.
    EXPECT_EQ(d.GetRandomDataByStage(11)->stage, 10);
    EXPECT_EQ(d.GetRandomDataByStage(11)->quadrupleCount, 4);
    EXPECT_EQ(d.quickTimeLimit, 60.0f);
    EXPECT_EQ(d.timeLimitWithPauses, 80.0f);
    EXPECT_EQ(d.heartStealLevel, 8);

    // Null comes back just for a table without rows, unlike a time out of range, which gives a
    // zero row. A caller has to handle both answers.
    Data empty;
    empty.randomByTime.clear();
    empty.randomByStage.clear();
    EXPECT_EQ(empty.GetRandomDataByTime(1.0f), nullptr);
    EXPECT_EQ(empty.GetRandomDataByStage(1), nullptr);
}

TEST_F(DynamicData, ServerValuesOverwriteFieldByField)
{
    ServerGameplayValues v;
    // The numbers differ within each array, so a value stored in the wrong field shows up below.
    // In order they become the quick and endless time limits, kills per bomb, combo step, fever
    // kills and fever time.
    const uint8_t c[6] = {90, 75, 15, 3, 10, 7};
    std::copy(c, c + 6, v.c);
    // The order here is not the order of the fields: r[3] = 6 is the first super stage, r[4] to
    // r[6] are the three super times and r[7] = 25 is the rate.
    const uint8_t r[8] = {4, 2, 99, 6, 3, 8, 9, 25};
    std::copy(r, r + 8, v.r);
    // Three times in tenths come first, then the low, middle and high powers, then the rates in
    // the same order.
    const uint8_t b[9] = {25, 40, 15, 3, 5, 20, 60, 30, 10};
    std::copy(b, b + 9, v.b);
    v.u2 = 150;
    v.s1 = 11;
    v.s2 = 2;
    v.s3 = 12;
    v.s4 = 13;
    for (int k = 0; k < 10; ++k) {
        // The two counts run in opposite directions, so swapped arrays would be noticed: index 4
        // holds 4 doubles and 10 - 4 = 6 quadruples.
        v.stageDouble[k] = static_cast<uint8_t>(k);
        v.stageQuadruple[k] = static_cast<uint8_t>(10 - k);
        v.timeDouble[k] = 1;
        v.timeQuadruple[k] = 2;
    }
    // Row k covers [5k, 5k + 4]: a hole of one second before every row but the first.
    for (int k = 0; k < 10; ++k) {
        v.timeStart[k] = static_cast<uint8_t>(5 * k);
        v.timeEnd[k] = static_cast<uint8_t>(5 * k + 4);
    }
    v.timeStart[3] = 14; // touches the row before: no hole there
    for (int i = 0; i < 50; ++i)
        v.bombStageRates[i] = static_cast<uint8_t>(i * 2);

    PairlinkModeConfig::SetDynamicGameplayData(v);
    const Data& d = PairlinkModeConfig::s_DynamicGameplayData;
    EXPECT_EQ(d.quickTimeLimit, 90.0f);
    EXPECT_EQ(d.endlessTimeLimit, 75.0f);
    EXPECT_EQ(d.killsPerBomb, 15);
    EXPECT_EQ(d.magnetComboStep, 3);
    EXPECT_EQ(d.feverKills, 10);
    // The default has to survive the call, since the server values are laid over the existing data
    // and do not replace it as a whole.
    EXPECT_EQ(d.feverKillLimit, 15); // no server source
    EXPECT_EQ(d.feverTime, 7.0f);
    EXPECT_EQ(d.randomAttachTime, 4.0f);
    EXPECT_EQ(d.randomAttachGap, 2.0f);
    EXPECT_EQ(d.superFromStage, 6);
    EXPECT_EQ(d.superRate, 25);
    EXPECT_EQ(d.superTypeCount, 2); // no server source
    EXPECT_EQ(d.superFirstDelay, 3.0f);
    EXPECT_EQ(d.superShowTime, 8.0f);
    EXPECT_EQ(d.superGapTime, 9.0f);
    EXPECT_EQ(d.attachBombLowRate, 60);
    EXPECT_EQ(d.attachBombMidRate, 30);
    EXPECT_EQ(d.attachBombHighRate, 10);
    EXPECT_EQ(d.attachBombLowPower, 3);
    EXPECT_EQ(d.attachBombMidPower, 5);
    EXPECT_EQ(d.attachBombHighPower, 20);
    // These times arrive in tenths: 25, 40 and 15 become 2.5, 4.0 and 1.5. The super times above
    // are taken as they are.
    EXPECT_FLOAT_EQ(d.attachBombFirstDelay, 2.5f);
    EXPECT_FLOAT_EQ(d.attachBombShowTime, 4.0f);
    EXPECT_FLOAT_EQ(d.attachBombGapTime, 1.5f);
    EXPECT_EQ(d.timeLimitWithPauses, 150.0f);
    EXPECT_EQ(d.customerMode, 2);
    // The mode also goes to the save file, and the list with a single entry shows that one call
    // writes it once.
    EXPECT_EQ(stores.customerModes, std::vector<int>{2});
    EXPECT_EQ(d.value28, 12);
    EXPECT_EQ(d.value29, 11);
    EXPECT_EQ(d.heartStealLevel, 13);
    EXPECT_EQ(d.dumpSwitch, 0);
    ASSERT_EQ(d.attachBombStageRates.size(), 50u);
    EXPECT_EQ(d.attachBombStageRates[49], 98);

    // Rows are stored from index 0 but numbered from stage 1, so index 4 is stage 5.
    ASSERT_EQ(d.randomByStage.size(), 10u);
    EXPECT_EQ(d.randomByStage[4].stage, 5);
    EXPECT_EQ(d.randomByStage[4].doubleCount, 4);
    EXPECT_EQ(d.randomByStage[4].quadrupleCount, 6);

    // 10 rows and 8 holes (the row starting at 14 touches the one ending at 14).
    ASSERT_EQ(d.randomByTime.size(), 18u);
    ExpectRow(&d.randomByTime[0], 0, 4, 1, 2);
    // The hole between the first row's end at 4 and the second's start at 5 is filled with a row
    // that draws no mark, so a lookup at 4.5 finds a row too.
    ExpectRow(&d.randomByTime[1], 4, 5, 0, 0);
    ExpectRow(&d.randomByTime[2], 5, 9, 1, 2);
    ExpectRow(d.GetRandomDataByTime(4.5f), 4, 5, 0, 0);
    ExpectRow(d.GetRandomDataByTime(14.5f), 14, 19, 1, 2);
}

TEST_F(DynamicData, EnterGameConfigurationRecordFeedsItsNamedFields)
{
    // The braces set the whole record to zero, so what is not assigned below, such as the other
    // entries of abRow5, counts as 0.
    CSProto::CltConfig config{};
    config.bQuickTimeLimit = 45;   // C0
    config.bEndlessTimeLimit = 50; // C1
    config.bBombKillCount = 18;    // C2
    config.bValue3 = 4;            // C3
    config.bValue4 = 9;            // C4
    config.bValue5 = 6;            // C5
    // Same order as the r values of the test above, with other numbers.
    const uint8_t r[8] = {7, 3, 99, 2, 11, 12, 13, 40};
    std::copy(r, r + 8, config.stRandomConfig.abValue1);
    config.stRandomConfig.abRow1[2] = 5; // stage 3 doubles
    config.stRandomConfig.abRow2[2] = 6; // stage 3 quadruples
    for (int k = 0; k < 10; ++k) {
        config.stRandomConfig.abRow3[k] = static_cast<uint8_t>(10 * k);      // starts
        config.stRandomConfig.abRow4[k] = static_cast<uint8_t>(10 * k + 10); // ends, touching the next start
    }
    config.stRandomConfig.abRow5[1] = 3;
    config.stRandomConfig.abRow6[1] = 1;
    config.dwValue1 = 2500000;
    config.dwValue2 = 120; // U2
    config.bValue6 = 21;   // S1
    config.bValue7 = 3;    // S2
    config.bValue8 = 22;   // S3
    config.bValue9 = 23;   // S4
    config.bValue10 = 0;   // S5: no dump
    // Stage rates start at index 0, and the nine values after them follow the order of the b
    // values: times in tenths, powers, rates.
    config.stBombConfig.abValue[0] = 55;
    config.stBombConfig.bValue1 = 25;
    config.stBombConfig.bValue2 = 30;
    config.stBombConfig.bValue3 = 45;
    config.stBombConfig.bValue4 = 1;
    config.stBombConfig.bValue5 = 2;
    config.stBombConfig.bValue6 = 3;
    config.stBombConfig.bValue7 = 50;
    config.stBombConfig.bValue8 = 35;
    config.stBombConfig.bValue9 = 15;

    // The cast picks the overload that takes a record. A null record leaves the data alone: the
    // quick limit is still the default 60.
    PairlinkModeConfig::SetDynamicGameplayData(static_cast<const CSProto::CltConfig*>(nullptr));
    EXPECT_EQ(PairlinkModeConfig::s_DynamicGameplayData.quickTimeLimit, 60.0f);
    PairlinkModeConfig::SetDynamicGameplayData(&config);
    const Data& d = PairlinkModeConfig::s_DynamicGameplayData;
    EXPECT_EQ(d.quickTimeLimit, 45.0f);
    EXPECT_EQ(d.endlessTimeLimit, 50.0f);
    EXPECT_EQ(d.killsPerBomb, 18);
    EXPECT_EQ(d.magnetComboStep, 4);
    EXPECT_EQ(d.feverKills, 9);
    EXPECT_EQ(d.feverTime, 6.0f);
    EXPECT_EQ(d.randomAttachTime, 7.0f);
    EXPECT_EQ(d.randomAttachGap, 3.0f);
    EXPECT_EQ(d.superFromStage, 2);
    EXPECT_EQ(d.superFirstDelay, 11.0f);
    EXPECT_EQ(d.superShowTime, 12.0f);
    EXPECT_EQ(d.superGapTime, 13.0f);
    EXPECT_EQ(d.superRate, 40);
    EXPECT_EQ(d.GetRandomDataByStage(3)->doubleCount, 5);
    EXPECT_EQ(d.GetRandomDataByStage(3)->quadrupleCount, 6);
    EXPECT_EQ(d.randomByTime.size(), 10u); // touching rows: no gap rows
    // Time 15 lies in row 1, from 10 to 20, whose counts 3 and 1 were set through abRow5[1] and
    // abRow6[1].
    ExpectRow(d.GetRandomDataByTime(15.0f), 10, 20, 3, 1);
    EXPECT_EQ(d.timeLimitWithPauses, 120.0f);
    EXPECT_EQ(d.value29, 21);
    EXPECT_EQ(d.customerMode, 3);
    EXPECT_EQ(d.value28, 22);
    EXPECT_EQ(d.heartStealLevel, 23);
    EXPECT_EQ(d.dumpSwitch, 0);
    EXPECT_FLOAT_EQ(d.attachBombFirstDelay, 2.5f); // B50 = 25
    EXPECT_FLOAT_EQ(d.attachBombShowTime, 3.0f);
    EXPECT_FLOAT_EQ(d.attachBombGapTime, 4.5f);
    EXPECT_EQ(d.attachBombMidPower, 2);  // B54
    EXPECT_EQ(d.attachBombLowRate, 50);  // B56
    EXPECT_EQ(d.attachBombHighRate, 15); // B58
    EXPECT_EQ(d.attachBombStageRates[0], 55);
}

TEST_F(DynamicData, AttachBombDrawFollowsTheRates)
{
    Data d;
    // The high and middle rates are percentages, and the low bomb gets what they leave: 100 - 10 -
    // 20 = 70.
    d.attachBombHighRate = 10;
    d.attachBombMidRate = 20;
    int counts[3] = {0, 0, 0};
    // A fixed seed makes the 3000 draws the same on each run, so the ranges below cannot fail by
    // chance now and then.
    RandomGenerator::Init(17u);
    for (int i = 0; i < 3000; ++i) {
        int strength = 0;
        const int attach = d.DrawAttachBomb(strength);
        if (attach == 64) {
            ++counts[2];
            EXPECT_EQ(strength, d.attachBombHighPower);
        } else if (attach == 32) {
            ++counts[1];
            EXPECT_EQ(strength, d.attachBombMidPower);
        } else {
            // An answer other than 64, 32 or 16 ends the test here and is not counted as a low
            // bomb.
            ASSERT_EQ(attach, 16);
            ++counts[0];
        }
    }
    // Expected counts are 3000 * 10 % = 300, 3000 * 20 % = 600 and the remaining 2100. The margins
    // are more than five standard deviations wide, about 16 for the first.
    EXPECT_NEAR(counts[2], 300, 90);
    EXPECT_NEAR(counts[1], 600, 120);
    EXPECT_NEAR(counts[0], 2100, 150);
}

TEST_F(DynamicData, DumpIsPrivateClosedAndFreeOfLoginSecrets)
{
    // The explicit length of 19 keeps the bytes after the zero in the string. The dump has to cut
    // the line there and leave out the two lines with login data.
    stores.outputLines = {std::string("frame 1 ok\n\0garbage", 19), "login token=abc\n", "OpenId 42\n",
                          "frame 2 ok\n"};
    ServerGameplayValues v;
    v.s5 = 1;
    PairlinkModeConfig::SetDynamicGameplayData(v);
    EXPECT_TRUE(stores.outputLines.empty()); // taken
    // Stops before the substr below, which would throw on an empty name because the start position
    // wraps round to a huge number.
    ASSERT_FALSE(g_outputFileName.empty());
    EXPECT_NE(g_outputFileName.find("/Documents/output-"), std::string::npos);
    EXPECT_EQ(g_outputFileName.substr(g_outputFileName.size() - 4), ".txt");
    std::ifstream in(g_outputFileName);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading the whole text through a second stream while the program still runs shows that the
    // dump was written out and not left in a buffer.
    EXPECT_EQ(text, "frame 1 ok\nframe 2 ok\n");
    struct stat info;
    ASSERT_EQ(stat(g_outputFileName.c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(PairlinkModeConfig::s_DynamicGameplayData.dumpSwitch, 1);
}

// Any other dump switch writes nothing and leaves the lines for a later dump;
// so does the switch at 1 when the user folder cannot be named (a path past
// the platform's bound).
TEST_F(DynamicData, NoDumpUnlessTheSwitchIsOne)
{
    for (uint8_t s5 : {0, 2}) {
        stores.outputLines = {"frame 1 ok\n"};
        // The name is global and may still hold the file of an earlier dump, so it is cleared for
        // the check below to mean something.
        g_outputFileName.clear();
        ServerGameplayValues v;
        v.s5 = s5;
        PairlinkModeConfig::SetDynamicGameplayData(v);
        // The cast prints the switch as a number; a uint8_t would be printed as a character.
        EXPECT_EQ(stores.outputLines.size(), 1u) << int(s5);
        EXPECT_TRUE(g_outputFileName.empty()) << int(s5);
    }
    ScopedEnv env;
    env.Set("LUMORA_HOME", "/tmp/" + std::string(5000, 'h'));
    stores.outputLines = {"frame 1 ok\n"};
    g_outputFileName.clear();
    ServerGameplayValues v;
    // The switch asks for a dump here, so the folder that cannot be named is what must hold it
    // back, with the line kept.
    v.s5 = 1;
    PairlinkModeConfig::SetDynamicGameplayData(v);
    EXPECT_EQ(stores.outputLines.size(), 1u) << "no user folder";
    EXPECT_TRUE(g_outputFileName.empty()) << "no user folder";
}
