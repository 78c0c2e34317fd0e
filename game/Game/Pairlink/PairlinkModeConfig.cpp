/*
 * Loads the mode's tables of tile art, stages and combo scores into members, and answers lookups
 * on them. The table loaders go through ConfigTable and report success as a bool; the combo scores
 * must be loaded before they are asked for. Map lines work differently: they are parsed from an
 * encrypted stream on each GetTypeInfo call and are not kept.
 */
#include "PairlinkModeConfig.h"

#include <sstream>

#include "ConfigTable.h"
#include "Debug.h"
#include "EncryptFileStream.h"
#include "ScreenMetrics.h"

namespace Lumora {

namespace {

// Ends the map lines of a map configuration file; what follows is not read.
const char* const DUPLICATE_MARK = "#DuplicateBlockInfo";

} // namespace

PairlinkModeConfig::PairlinkModeConfig() = default;

PairlinkModeConfig::~PairlinkModeConfig() = default;

bool PairlinkModeConfig::CreateBlockConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_Squares, [](ConfigTable& table, size_t r) {
        const ConfigTable::Row& row = table.GetRow(r);
        ArtDataInfo info;
        info.id = table.Int(r, 0);
        // The two text cells may be missing from a short row and then become empty strings.
        info.path = row.size() > 1 ? row[1] : std::string();
        info.file = row.size() > 2 ? row[2] : std::string();
        return info;
    });
}

bool PairlinkModeConfig::CreateStageConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_StageInfos, [](ConfigTable& table, size_t r) {
        StageInfo info;
        info.stage = table.Int(r, 0);
        info.rows = table.Int(r, 1);
        info.columns = table.Int(r, 2);
        info.totalKinds = table.TruncatedInt(r, 3);
        info.value5 = table.Float(r, 4);
        info.value6 = table.Int(r, 5);
        return info;
    });
}

std::string PairlinkModeConfig::GetTypeConfigFile() const
{
    return std::string();
}

// Keeps only the second cell of each row; the row's position is the combo number it will be found
// under.
bool PairlinkModeConfig::CreateComboScoreConfig(const std::string& path)
{
    ConfigTable table = ConfigTable::ReadRows(path);
    std::vector<int> scores;
    for (size_t r = 0; r < table.RowCount(); ++r)
        scores.push_back(table.Int(r, 1));
    // Asked after the last cell is read and before the member is replaced, so a refused table
    // leaves the earlier scores in place.
    if (table.Refused())
        return false;
    m_ComboScores = std::move(scores);
    Debug::Trace("[PairlinkConfig] ComboScore config loaded\n");
    return true;
}

// Clamps the combo to the table: with 5 scores, a combo of 7 gives the fifth and -1 gives the
// first. An empty table gives 0.
int PairlinkModeConfig::GetComboScoreByComboNum(int combo) const
{
    Debug::Assert(combo >= 0, "PairlinkConfig::GetComboScoreByComboNum comboBegin >= 0");
    Debug::Assert(!m_ComboScores.empty(), "PairlinkConfig::GetComboScoreByComboNum vecCount > 0");
    if (m_ComboScores.empty())
        return 0;
    if (combo < 0)
        return m_ComboScores.front();
    if (static_cast<size_t>(combo) >= m_ComboScores.size())
        return m_ComboScores.back();
    return m_ComboScores[static_cast<size_t>(combo)];
}

const std::string& PairlinkModeConfig::GetConfigFileStr() const
{
    return g_LANDSCAPE ? m_strLandscapeConfig : m_strPortraitConfig;
}

// Returns one list of counts per line after the header, up to the duplicate mark. A line "3 4 2"
// gives {4, 2}: the first token is skipped unparsed, so a map is known by its position, not by its
// written number.
std::vector<std::vector<int>> PairlinkModeConfig::ReadMapConfigLines(const std::string& fileName)
{
    std::vector<std::vector<int>> maps;
    EncryptFileStream in(fileName, "r");
    std::string line;
    in.ReadLine(line, true); // the header
    for (size_t number = 2; in.ReadLine(line, true); ++number) {
        if (line.find(DUPLICATE_MARK) != std::string::npos)
            break;
        // The first token numbers the map; each further one is the pairs of one kind.
        std::istringstream tokens(line);
        std::string token;
        std::vector<int> counts;
        bool first = true;
        while (tokens >> token) {
            int count = 0;
            if (!first && !ConfigTable::ParseInt(token, count)) {
                Debug::Trace("[PairlinkConfig] %s: line %zu: \"%s\" is not a whole number in range; the map "
                             "configuration is refused\n",
                             fileName.c_str(), number, token.c_str());
                // One bad count discards the maps already read too, so callers never get a partial
                // list.
                return std::vector<std::vector<int>>();
            }
            if (!first)
                counts.push_back(count);
            first = false;
        }
        maps.push_back(counts);
    }
    return maps;
}

// Maps count from 1, so map 1 is the first entry. An empty result can mean a number out of range,
// a refused file or a line without counts.
std::vector<int> PairlinkModeConfig::GetTypeInfo(const std::string& fileName, int map)
{
    const std::vector<std::vector<int>> maps = ReadMapConfigLines(fileName);
    if (map < 1 || static_cast<size_t>(map) > maps.size())
        return std::vector<int>();
    return maps[static_cast<size_t>(map) - 1];
}

} // namespace Lumora
