#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AllocObject.h"

namespace CSProto {
struct CltConfig;
}

namespace Lumora {

// A piece of art: an actor or square file and, where it matters, an action.
struct ArtDataInfo
{
    int id = 0;
    std::string path;
    std::string file;
    std::string action;
};

// One line of a mode's Stage table. The rows and columns already include
// the empty ring round the playing area.
struct StageInfo
{
    int stage = 0;
    int rows = 0;
    int columns = 0;
    int totalKinds = 0; // tile kinds in existence
    float value5 = 0.0f;
    int value6 = 0;
};

// One quick-mode stage of the Map table: the range of maps drawn for it
// and the range used when little time is left.
struct MapInfo
{
    int firstMap = 0;
    int lastMap = 0;
    int secondFirstMap = 0;
    int secondLastMap = 0;
};

struct BombBonusInfo
{
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
};

// The endless mode's Logic line; value 4 is the lead time (seconds) of the
// prepared display, value 6 the tiles placed when the board is cleared.
struct LogicInfo
{
    float value1 = 0.0f, value2 = 0.0f, value3 = 0.0f, value4 = 0.0f, value5 = 0.0f;
    int value6 = 0, value7 = 0, value8 = 0;
    float value9 = 0.0f;
    int value10 = 0;
};

// The endless mode's Time table: two data lines of their own layouts.
struct TimeInfo
{
    float first1 = 0.0f;
    int first2 = 0;
    float first3 = 0.0f;
    int first4 = 0, first5 = 0, first6 = 0;
    float first7 = 0.0f, first8 = 0.0f;
    float second1 = 0.0f;
    int second2 = 0, second3 = 0;
    float second4 = 0.0f, second5 = 0.0f, second6 = 0.0f, second7 = 0.0f;
};

struct BlockTypeInfo
{
    int seconds = 0; // threshold of play time
    int kinds = 0;
};

struct BlockCountInfo
{
    int time = 0;
    int count = 0;
};

struct BlockGenerateInfo
{
    int excess = 0;
    float interval = 0.0f;
    int waveSize = 0;
    float chanceUp = 0.0f;
    float chanceDown = 0.0f;
};

struct FeverBonusInfo
{
    int value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0;
};

// The part of the server's client configuration that tunes the gameplay,
// as plain values, taken from the enter-game reply's configuration record.
struct ServerGameplayValues
{
    uint8_t c[6] = {}; // C0..C5
    uint8_t r[8] = {}; // R0..R7 of the randomness block
    uint8_t stageDouble[10] = {};
    uint8_t stageQuadruple[10] = {};
    uint8_t timeStart[10] = {}; // seconds
    uint8_t timeEnd[10] = {};   // seconds
    uint8_t timeDouble[10] = {};
    uint8_t timeQuadruple[10] = {};
    uint32_t u2 = 0;
    uint8_t s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
    uint8_t bombStageRates[50] = {};
    uint8_t b[9] = {}; // B50..B58 of the bomb block
};

// What a mode configuration shares: map configuration file names (quick
// mode), the board background, the combo-score, Stage and Square tables,
// and the process-wide server-tunable values.
class PairlinkModeConfig : public Vezaz::AllocObject<>
{
public:
    // One row of the randomness tables: counts of double- and
    // quadruple-score attachments to place by stage or by play time.
    struct RandomnessGameplayData
    {
        int stage = 0;
        float timeFrom = 0.0f;
        float timeTo = 0.0f;
        int doubleCount = 0;
        int quadrupleCount = 0;
    };

    // The server-tunable values, numbered 1 to 30 in this order, and three lists.
    struct DynamicGameplayData
    {
        float quickTimeLimit = 60.0f;          // 1, seconds
        float endlessTimeLimit = 60.0f;        // 2, seconds
        int killsPerBomb = 20;                 // 3
        int magnetComboStep = 2;               // 4
        int feverKills = 12;                   // 5
        int feverKillLimit = 15;               // 6
        float feverTime = 5.0f;                // 7, seconds
        float randomAttachTime = 5.0f;         // 8, seconds
        float randomAttachGap = 1.0f;          // 9, seconds
        int superFromStage = 5;                // 10
        int superRate = 0;                     // 11, percent
        int superTypeCount = 2;                // 12
        float superFirstDelay = 5.0f;          // 13, seconds
        float superShowTime = 5.0f;            // 14, seconds
        float superGapTime = 5.0f;             // 15, seconds
        int attachBombLowRate = 70;            // 16, percent (not part of the draw)
        int attachBombMidRate = 20;            // 17, percent
        int attachBombHighRate = 10;           // 18, percent
        int attachBombLowPower = 2;            // 19
        int attachBombMidPower = 4;            // 20
        int attachBombHighPower = 30;          // 21
        float attachBombFirstDelay = 5.0f;     // 22, seconds
        float attachBombShowTime = 5.0f;       // 23, seconds
        float attachBombGapTime = 5.0f;        // 24, seconds
        float timeLimitWithPauses = 80.0f;     // 25, seconds
        int customerMode = 1;                  // 26
        int dumpSwitch = 0;                    // 27
        int value28 = 5;                       // 28
        int value29 = 30;                      // 29
        int heartStealLevel = 8;               // 30
        std::vector<int> attachBombStageRates; // percent chance of attach bombs, entry n-1 for stage n
        std::vector<RandomnessGameplayData> randomByStage;
        std::vector<RandomnessGameplayData> randomByTime;

        DynamicGameplayData();

        // The first row of that stage, else the last row.
        const RandomnessGameplayData* GetRandomDataByStage(int stage) const;
        // The first row with from <= seconds <= to, else the first row.
        const RandomnessGameplayData* GetRandomDataByTime(float seconds) const;
        // Draws the size of a quick-mode attach bomb (Rand(100) + 1 against
        // fields 18 and 17) and gives its attach value and strength.
        int DrawAttachBomb(int& strength) const;
    };

    static DynamicGameplayData s_DynamicGameplayData;

    // Overwrites the values from the server's client configuration (the
    // record of the enter-game reply; null changes nothing). The customer
    // mode goes to the save file and the dump switch takes the game data's
    // output lines, both through the stores' port (StoreQueries).
    static void SetDynamicGameplayData(const CSProto::CltConfig* config);
    static void SetDynamicGameplayData(const ServerGameplayValues& values);
    // Back to the built-in defaults (tests).
    static void ResetDynamicGameplayData();

    PairlinkModeConfig();
    virtual ~PairlinkModeConfig();

    // The table loaders return false, and keep what they held, when a cell
    // of the table is refused (ConfigTable); a missing file is an empty
    // table. CreateModeConfig is false when its file or a table failed.
    virtual bool CreateModeConfig(const std::string& path) = 0;
    virtual bool CreateBlockConfig(const std::string& path);
    virtual bool CreateStageConfig(const std::string& path);
    virtual std::string GetTypeConfigFile() const;

    bool CreateComboScoreConfig(const std::string& path);
    // The score of a combo count; the last entry beyond the table's end.
    int GetComboScoreByComboNum(int combo) const;

    // The map configuration file of the current orientation, and the tutorial's.
    const std::string& GetConfigFileStr() const;
    const std::string& GetTutorialConfigFileStr() const { return m_strTutorialConfig; }
    // The pair counts of a map, from its line of a map configuration file;
    // empty when the line is not there or the file holds a token that is not
    // a whole number in range.
    static std::vector<int> GetTypeInfo(const std::string& fileName, int map);

    const ArtDataInfo& GetBackGround() const { return m_BackGround; }
    const std::vector<int>& GetComboScores() const { return m_ComboScores; }
    const std::vector<StageInfo>& GetStageInfos() const { return m_StageInfos; }
    const std::vector<ArtDataInfo>& GetSquares() const { return m_Squares; }

protected:
    // The pair counts of every map line before "#DuplicateBlockInfo"; none
    // when a count is not a whole number in range.
    static std::vector<std::vector<int>> ReadMapConfigLines(const std::string& fileName);

    std::string m_strLandscapeConfig;
    std::string m_strPortraitConfig;
    std::string m_strTutorialConfig;
    ArtDataInfo m_BackGround;
    std::vector<int> m_ComboScores;
    std::vector<StageInfo> m_StageInfos;
    std::vector<ArtDataInfo> m_Squares;
};

// The name of the debug output file written at the server's request.
extern std::string g_outputFileName;

} // namespace Lumora
