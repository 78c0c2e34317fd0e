/*
 * Loads the quick mode's settings, draws the maps for a game's stages and turns a map number into
 * its file path and block total. CreateModeConfig must come first, as it fills the map ranges and
 * the totals. GenerateMapIndexes then draws two maps per line of the Map table, and GetMapIndex
 * looks them up by stage. The number it gives goes to GetMapFilePath and GetBlockPairNum, which
 * choose landscape or portrait data by g_LANDSCAPE at the moment of the call. The paths also need
 * the folders from SetMapPaths.
 */
#include "PairlinkConfigQuickMode.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "ConfigTable.h"
#include "Debug.h"
#include "EncryptTiXmlDocument.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"
#include "StoreQueries.h"
#include "StringHelper.h"
#include "XmlConfigHelper.h"

namespace Lumora {

PairlinkConfigQuickMode::PairlinkConfigQuickMode() = default;

PairlinkConfigQuickMode::~PairlinkConfigQuickMode() = default;

bool PairlinkConfigQuickMode::CreateModeConfig(const std::string& path)
{
    EncryptTiXmlDocument doc(path);
    doc.LoadFile();
    const TiXmlElement* data = doc.FirstChildElement("Data");
    Debug::Assert(data != nullptr, "PairlinkConfigQuickMode::CreateModeConfig NULL != xmlData");
    if (data == nullptr)
        return false;

    const TiXmlElement* background = data->FirstChildElement("BackGround");
    Debug::Assert(background != nullptr, "PairlinkConfigQuickMode::CreateModeConfig NULL != element");
    m_BackGround.path = XmlConfigHelper::Attribute(background, "Path");
    m_BackGround.file = XmlConfigHelper::Attribute(background, "File");
    // Only the names of the three map files are kept here; the files are read at the end, after
    // the tables.
    m_strLandscapeConfig = XmlConfigHelper::Attribute(data->FirstChildElement("MapConfigLandscape"), "File");
    m_strPortraitConfig = XmlConfigHelper::Attribute(data->FirstChildElement("MapConfigPortrait"), "File");
    m_strTutorialConfig = XmlConfigHelper::Attribute(data->FirstChildElement("MapConfigTutorial"), "File");

    // One entry per table: the element holding its path, the assertion text for a missing element,
    // and the member function that reads it.
    struct Table
    {
        const char* element;
        const char* assertion;
        bool (PairlinkConfigQuickMode::*create)(const std::string&);
    };
    const Table tables[] = {
        {"Square", "PairlinkConfigQuickMode::CreateModeConfig NULL != node1",
         &PairlinkConfigQuickMode::CreateBlockConfig},
        {"Stage", "PairlinkConfigQuickMode::CreateModeConfig NULL != node2",
         &PairlinkConfigQuickMode::CreateStageConfig},
        {"Difficulty", "PairlinkConfigQuickMode::CreateModeConfig NULL != node3",
         &PairlinkConfigQuickMode::CreateDifficultyInfoConfig},
        {"Map", "PairlinkConfigQuickMode::CreateModeConfig NULL != node4",
         &PairlinkConfigQuickMode::CreateMapInfoConfig},
        {"BombBonus", "PairlinkConfigQuickMode::CreateModeConfig NULL != node5",
         &PairlinkConfigQuickMode::CreateBombBonusConfig},
        {"ComboScore", "PairlinkConfigQuickMode::CreateModeConfig NULL != node6",
         &PairlinkConfigQuickMode::CreateComboScoreConfig},
    };
    // A refusal is remembered while the remaining tables are still read, so one bad table does not
    // keep the others from loading.
    bool loaded = true;
    for (const Table& table : tables) {
        const TiXmlElement* node = data->FirstChildElement(table.element);
        Debug::Assert(node != nullptr, table.assertion);
        if (node != nullptr && !(this->*table.create)(XmlConfigHelper::Text(node)))
            loaded = false;
    }

    // These totals have no part in the result: GenerateBlockCountInfo returns just a list, which
    // is empty when no lines were read.
    m_LandscapeBlockCounts = GenerateBlockCountInfo(m_strLandscapeConfig);
    m_PortraitBlockCounts = GenerateBlockCountInfo(m_strPortraitConfig);
    m_TutorialBlockCounts = GenerateBlockCountInfo(m_strTutorialConfig);
    return loaded;
}

// The first cell says how many values follow. A row 3, 10, 20, 30 gives 10, 20, 30, while 5, 10,
// 20 claims five but ends after two. A count of zero or less gives an empty list.
bool PairlinkConfigQuickMode::CreateDifficultyInfoConfig(const std::string& path)
{
    ConfigTable table = ConfigTable::ReadFirstRow(path);
    std::vector<int> difficulty;
    const int count = table.Int(0, 0);
    // The count is bounded by the columns that are there.
    for (int i = 1; i <= count && static_cast<size_t>(i) < table.GetRow(0).size(); ++i)
        difficulty.push_back(table.Int(0, static_cast<size_t>(i)));
    if (table.Refused())
        return false;
    // Replaced only once no cell was refused, so a bad file leaves the former list in place.
    m_Difficulty = std::move(difficulty);
    return true;
}

// Column 0 is not read. Columns 1 and 2 bound the range for a stage's first map, columns 3 and 4
// that for its second, both ends included. The line's position sets the stage: the first line is
// stage 1.
bool PairlinkConfigQuickMode::CreateMapInfoConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_MapInfos, [](ConfigTable& table, size_t r) {
        MapInfo info;
        info.firstMap = table.Int(r, 1);
        info.lastMap = table.Int(r, 2);
        info.secondFirstMap = table.Int(r, 3);
        info.secondLastMap = table.Int(r, 4);
        return info;
    });
}

// Three integer cells per line, matched by position.
bool PairlinkConfigQuickMode::CreateBombBonusConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_BombBonusInfos, [](ConfigTable& table, size_t r) {
        BombBonusInfo info;
        info.value1 = table.Int(r, 0);
        info.value2 = table.Int(r, 1);
        info.value3 = table.Int(r, 2);
        return info;
    });
}

// Gives one total per line in file order, so the total of map n sits at n - 1, where
// GetBlockPairNum looks for it.
std::vector<int> PairlinkConfigQuickMode::GenerateBlockCountInfo(const std::string& fileName)
{
    std::vector<int> totals;
    for (const std::vector<int>& counts : ReadMapConfigLines(fileName)) {
        // Summed wide: a damaged line must not overflow.
        const long long total = std::accumulate(counts.begin(), counts.end(), 0LL);
        // The sum is clamped before it is narrowed: 3000000000 becomes INT_MAX instead of wrapping
        // to a negative total.
        totals.push_back(static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, total))));
    }
    return totals;
}

// Both lists are rebuilt together and stay equally long, one entry per line of the Map table, so
// either can be indexed by stage.
void PairlinkConfigQuickMode::GenerateMapIndexes(bool)
{
    m_FirstMapIndexes.clear();
    m_SecondMapIndexes.clear();
    int previousFirst = -1;
    int previousSecond = -1;
    // Draws from the range without the two maps of the line before. For 3 to 5 after maps 4 and 9
    // the candidates are 3 and 5. When nothing is left, as for 4 to 4 after map 4, it returns the
    // start of the range, so a repeat is possible.
    auto draw = [&previousFirst, &previousSecond](int first, int last) {
        std::vector<int> candidates;
        for (int map = first; map <= last; ++map)
            if (map != previousFirst && map != previousSecond)
                candidates.push_back(map);
        if (candidates.empty())
            return first;
        return candidates[static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(candidates.size())))];
    };
    for (const MapInfo& info : m_MapInfos) {
        const int first = draw(info.firstMap, info.lastMap);
        const int second = draw(info.secondFirstMap, info.secondLastMap);
        m_FirstMapIndexes.push_back(first);
        m_SecondMapIndexes.push_back(second);
        // Updated after both draws, so each is held against the previous line and not against the
        // other map of its own line.
        previousFirst = first;
        previousSecond = second;
    }
}

// Stages count from 1. A stage below 1, or a call before any maps were drawn, gives -1.
int PairlinkConfigQuickMode::GetMapIndex(int stage, bool second) const
{
    const std::vector<int>& maps = second ? m_SecondMapIndexes : m_FirstMapIndexes;
    if (stage < 1 || maps.empty())
        return -1;
    // A stage past the end of the Map table plays the last line's map, as the
    // randomness lookup by stage uses its last row.
    if (static_cast<size_t>(stage) > maps.size())
        return maps.back();
    return maps[static_cast<size_t>(stage) - 1];
}

// The folder and file name are joined with nothing between them, so the folders given to
// SetMapPaths must end in a separator.
std::string PairlinkConfigQuickMode::GetMapFilePath(int map) const
{
    return (g_LANDSCAPE ? m_strMapPathLandscape : m_strMapPathPortrait) + "ladder00_" + IntToStringEx(map, 2) + ".csv";
}

// Tutorial maps share the folders of the regular ones and differ only in the file name's prefix.
std::string PairlinkConfigQuickMode::GetTutorialMapFilePath(int map) const
{
    return (g_LANDSCAPE ? m_strMapPathLandscape : m_strMapPathPortrait) + "ladder01_" + IntToStringEx(map, 2) + ".csv";
}

// Until the tutorial is done, the argument is ignored and the store's tutorial map is used with
// the tutorial totals. List and index have to switch together, since each list is numbered from
// its own file.
int PairlinkConfigQuickMode::GetBlockPairNum(int map) const
{
    const StoreQueries& stores = StoreQueries::Get();
    const std::vector<int>* counts = &m_TutorialBlockCounts;
    int index = map;
    if (stores.IsTutorialGameDone())
        counts = g_LANDSCAPE ? &m_LandscapeBlockCounts : &m_PortraitBlockCounts;
    else
        index = stores.TutorialMap();
    // The test for less than 1 comes first because a negative index would turn into a huge size_t.
    // With three totals, map 3 reads element 2 and map 4 gives 0.
    if (index < 1 || static_cast<size_t>(index) > counts->size())
        return 0;
    return (*counts)[static_cast<size_t>(index) - 1];
}

void PairlinkConfigQuickMode::SetMapPaths(const std::string& landscape, const std::string& portrait)
{
    m_strMapPathLandscape = landscape;
    m_strMapPathPortrait = portrait;
}

} // namespace Lumora
