// The server-tunable gameplay values: their defaults, the overwrite from the
// server's client configuration, the randomness lookups and the debug dump.
#include "PairlinkModeConfig.h"

#include <cctype>

#include <algorithm>

#include "AtomicFile.h"
#include "Debug.h"
#include "LoginMessages.h"
#include "RandomGenerator.h"
#include "StoreQueries.h"
#include "TimeWraper.h"
#include "v3oFile.h"

namespace Lumora {

// Stays empty until a dump is asked for. WriteDebugOutput sets it before it tries the write, so a
// name here does not prove that the file exists.
std::string g_outputFileName;

// Its constructor reads the DEFAULT_ tables further down. They hold constants only and are ready
// before any constructor runs, so their place in the file does not matter.
PairlinkModeConfig::DynamicGameplayData PairlinkModeConfig::s_DynamicGameplayData;

namespace {

// The rows the quick mode starts with: (double, quadruple) counts of stages 1 to 10.
const int DEFAULT_STAGE_COUNTS[10][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 1},
                                         {2, 2}, {2, 2}, {1, 3}, {1, 3}, {0, 4}};

// The rows the endless mode starts with: (from, to, double, quadruple).
const float DEFAULT_TIME_ROWS[19][4] = {
    {0, 0, 0, 0},   {0, 1, 0, 0},   {1, 3, 0, 0},   {3, 4, 0, 0},   {4, 6, 1, 0},     {6, 7, 0, 0},   {7, 12, 2, 0},
    {12, 13, 0, 0}, {13, 18, 2, 1}, {18, 19, 0, 0}, {19, 24, 2, 1}, {24, 25, 0, 0},   {25, 30, 2, 2}, {30, 31, 0, 0},
    {31, 36, 1, 3}, {36, 37, 0, 0}, {37, 42, 1, 3}, {42, 43, 0, 0}, {43, 9999, 0, 4},
};

// Stage rows carry zero times and time rows carry stage 0, since each lookup compares only its own
// key.
PairlinkModeConfig::RandomnessGameplayData Row(int stage, float from, float to, int doubles, int quadruples)
{
    PairlinkModeConfig::RandomnessGameplayData row;
    row.stage = stage;
    row.timeFrom = from;
    row.timeTo = to;
    row.doubleCount = doubles;
    row.quadrupleCount = quadruples;
    return row;
}

// Login tokens and open ids never go into the dump.
bool MayHoldSecret(const std::string& line)
{
    // The search runs on a lower-case copy, so the case of the words does not matter. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    std::string lower;
    for (char c : line)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.find("token") != std::string::npos || lower.find("openid") != std::string::npos ||
           lower.find("open_id") != std::string::npos;
}

// Writes the game data store's buffered output lines to
// "<home>/Documents/output-<time>.txt", readable by the player only.
void WriteDebugOutput()
{
    char home[4096];
    // Without a home directory there is no dump, and g_outputFileName keeps its former value.
    if (v3oGetUserDirectory(nullptr, home, sizeof(home)) != 0)
        return;
    const std::string folder = std::string(home) + "/Documents";
    v3oCreateDirectories(folder.c_str());
    // "year_month_day_hh_mm_ss" of the local time, as the log reporter expects.
    g_outputFileName = folder + "/output-" + TimeWraper::GetYearTimeString("_") + ".txt";

    std::string text;
    for (const std::string& record : StoreQueries::Get().TakeOutputLines()) {
        // A record ends at its first NUL. With none, find gives npos and substr takes the whole
        // record. No line break is added, so any break must come from the record itself.
        const std::string line = record.substr(0, record.find('\0'));
        if (!MayHoldSecret(line))
            text += line;
    }
    if (!AtomicFile::Write(g_outputFileName, text, 0600))
        Debug::Trace("[Pairlink config] cannot write %s\n", g_outputFileName.c_str());
}

} // namespace

// Fills the two randomness lists from the default tables. attachBombStageRates stays empty until
// server values arrive, so a reader has to check its size before indexing.
PairlinkModeConfig::DynamicGameplayData::DynamicGameplayData()
{
    // Entry k belongs to stage k + 1: entry 3, {2, 1}, gives stage 4 two doubles and one
    // quadruple.
    for (int k = 0; k < 10; ++k)
        randomByStage.push_back(Row(k + 1, 0.0f, 0.0f, DEFAULT_STAGE_COUNTS[k][0], DEFAULT_STAGE_COUNTS[k][1]));
    for (const auto& r : DEFAULT_TIME_ROWS)
        randomByTime.push_back(Row(0, r[0], r[1], static_cast<int>(r[2]), static_cast<int>(r[3])));
}

const PairlinkModeConfig::RandomnessGameplayData* PairlinkModeConfig::DynamicGameplayData::GetRandomDataByStage(
    int stage) const
{
    // The test is repeated after the assertion so that an empty list gives null rather than a call
    // of back() on an empty vector. Callers have to expect the null.
    Debug::Assert(!randomByStage.empty(), "quick mode randomness gameplay data is empty!\n");
    if (randomByStage.empty())
        return nullptr;
    for (const RandomnessGameplayData& row : randomByStage)
        if (row.stage == stage)
            return &row;
    // With the ten default rows, stage 12 gets the row of stage 10: no doubles and four
    // quadruples.
    return &randomByStage.back();
}

const PairlinkModeConfig::RandomnessGameplayData* PairlinkModeConfig::DynamicGameplayData::GetRandomDataByTime(
    float seconds) const
{
    Debug::Assert(!randomByTime.empty(), "endless mode randomness gameplay data is empty!\n");
    if (randomByTime.empty())
        return nullptr;
    // Both ends are inclusive, so a time on a shared border belongs to the earlier row. By default
    // 4.0 seconds matches the row 3 to 4, without attachments, and not the row 4 to 6.
    for (const RandomnessGameplayData& row : randomByTime)
        if (row.timeFrom <= seconds && seconds <= row.timeTo)
            return &row;
    // A time past the last row's end lands here too. The defaults reach to 9999 seconds, but
    // server rows can end at 255 at most.
    return &randomByTime.front();
}

// One draw d from 1 to 100 decides the size. With the default rates, 1 to 10 is high (64), 11 to
// 30 is middle (32) and 31 to 100 is low (16). The low size takes whatever the other two rates
// leave.
int PairlinkModeConfig::DynamicGameplayData::DrawAttachBomb(int& strength) const
{
    const int d = RandomGenerator::Rand(100) + 1;
    if (d <= attachBombHighRate) {
        strength = attachBombHighPower;
        return 64;
    }
    if (d > attachBombHighRate + attachBombMidRate) {
        strength = attachBombLowPower;
        return 16;
    }
    strength = attachBombMidPower;
    return 32;
}

void PairlinkModeConfig::SetDynamicGameplayData(const CSProto::CltConfig* config)
{
    if (config == nullptr)
        return;
    ServerGameplayValues v;
    // The other overload picks these values by position, so the order here must stay that of its
    // c[] indices.
    const uint8_t leading[6] = {config->bQuickTimeLimit, config->bEndlessTimeLimit, config->bBombKillCount,
                                config->bValue3,         config->bValue4,           config->bValue5};
    std::copy(leading, leading + 6, v.c);
    const CSProto::RandomConfig& random = config->stRandomConfig;
    std::copy(random.abValue1, random.abValue1 + 8, v.r);
    std::copy(random.abRow1, random.abRow1 + 10, v.stageDouble);
    std::copy(random.abRow2, random.abRow2 + 10, v.stageQuadruple);
    std::copy(random.abRow3, random.abRow3 + 10, v.timeStart);
    std::copy(random.abRow4, random.abRow4 + 10, v.timeEnd);
    std::copy(random.abRow5, random.abRow5 + 10, v.timeDouble);
    std::copy(random.abRow6, random.abRow6 + 10, v.timeQuadruple);
    v.u2 = config->dwValue2;
    v.s1 = config->bValue6;
    v.s2 = config->bValue7;
    v.s3 = config->bValue8;
    v.s4 = config->bValue9;
    v.s5 = config->bValue10;
    const CSProto::BombConfig& bomb = config->stBombConfig;
    std::copy(bomb.abValue, bomb.abValue + 50, v.bombStageRates);
    const uint8_t tail[9] = {bomb.bValue1, bomb.bValue2, bomb.bValue3, bomb.bValue4, bomb.bValue5,
                             bomb.bValue6, bomb.bValue7, bomb.bValue8, bomb.bValue9};
    std::copy(tail, tail + 9, v.b);
    SetDynamicGameplayData(v);
}

// Changes only the shared values. A running game works on the copy that PairlinkAI::InitStageData
// took, so new values count from the next game on. feverKillLimit and superTypeCount have no
// counterpart in the record and keep what they held.
void PairlinkModeConfig::SetDynamicGameplayData(const ServerGameplayValues& v)
{
    DynamicGameplayData& d = s_DynamicGameplayData;
    d.quickTimeLimit = static_cast<float>(v.c[0]);
    d.endlessTimeLimit = static_cast<float>(v.c[1]);
    d.feverTime = static_cast<float>(v.c[5]);
    d.killsPerBomb = v.c[2];
    d.magnetComboStep = v.c[3];
    d.feverKills = v.c[4];

    d.timeLimitWithPauses = static_cast<float>(v.u2);
    d.customerMode = v.s2;
    StoreQueries::Get().SaveNextTimeCustomerMode(v.s2);

    d.dumpSwitch = v.s5;
    // Only the value 1 writes a dump, and each call that carries it writes again under the name of
    // the current time.
    if (v.s5 == 1)
        WriteDebugOutput();

    d.value28 = v.s3;
    d.value29 = v.s1;
    d.heartStealLevel = v.s4;

    // R2 is not used.
    d.randomAttachTime = static_cast<float>(v.r[0]);
    d.randomAttachGap = static_cast<float>(v.r[1]);
    d.superFirstDelay = static_cast<float>(v.r[4]);
    d.superShowTime = static_cast<float>(v.r[5]);
    d.superGapTime = static_cast<float>(v.r[6]);
    d.superFromStage = v.r[3];
    d.superRate = v.r[7];

    // B50..B52 are in tenths of a second.
    d.attachBombLowRate = v.b[6];
    d.attachBombMidRate = v.b[7];
    d.attachBombHighRate = v.b[8];
    d.attachBombLowPower = v.b[3];
    d.attachBombMidPower = v.b[4];
    d.attachBombHighPower = v.b[5];
    // The cast comes before the division to keep the fraction: 25 becomes 2.5 seconds, and 255
    // gives the longest time, 25.5.
    d.attachBombFirstDelay = static_cast<float>(v.b[0]) / 10.0f;
    d.attachBombShowTime = static_cast<float>(v.b[1]) / 10.0f;
    d.attachBombGapTime = static_cast<float>(v.b[2]) / 10.0f;

    // The old rows must go first. GetRandomDataByStage takes the first match, so rows left in
    // front would hide the new ones.
    d.randomByStage.clear();
    for (int k = 0; k < 10; ++k)
        d.randomByStage.push_back(Row(k + 1, 0.0f, 0.0f, v.stageDouble[k], v.stageQuadruple[k]));

    // A hole between one row's end and the next row's start becomes a row without attachments.
    d.randomByTime.clear();
    for (int k = 0; k < 10; ++k) {
        // The first row has no predecessor to compare with. If one row ends at 10 and the next
        // starts at 12, a row 10 to 12 goes between them; equal or overlapping borders add
        // nothing.
        if (k > 0 && v.timeStart[k] > v.timeEnd[k - 1])
            d.randomByTime.push_back(Row(0, v.timeEnd[k - 1], v.timeStart[k], 0, 0));
        d.randomByTime.push_back(Row(0, v.timeStart[k], v.timeEnd[k], v.timeDouble[k], v.timeQuadruple[k]));
    }

    d.attachBombStageRates.assign(v.bombStageRates, v.bombStageRates + 50);
}

void PairlinkModeConfig::ResetDynamicGameplayData()
{
    // A fresh object brings back the default rows and empties attachBombStageRates. The customer
    // mode already handed to the stores is not taken back.
    s_DynamicGameplayData = DynamicGameplayData();
    g_outputFileName.clear();
}

} // namespace Lumora
