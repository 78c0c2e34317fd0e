#include "PairlinkModeConfig.h"

#include <cmath>
#include <cstdlib>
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

void PairlinkModeConfig::CreateBlockConfig(const std::string& path)
{
    m_Squares.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path)) {
        ArtDataInfo info;
        info.id = ConfigTable::Int(row, 0);
        info.path = row.size() > 1 ? row[1] : std::string();
        info.file = row.size() > 2 ? row[2] : std::string();
        m_Squares.push_back(info);
    }
}

void PairlinkModeConfig::CreateStageConfig(const std::string& path)
{
    m_StageInfos.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path)) {
        StageInfo info;
        info.stage = ConfigTable::Int(row, 0);
        info.rows = ConfigTable::Int(row, 1);
        info.columns = ConfigTable::Int(row, 2);
        // Written with a fraction ("10.9"), the count keeps its whole kinds;
        // a value no int holds (a damaged table) counts none.
        const float kinds = ConfigTable::Float(row, 3);
        info.totalKinds = std::fabs(kinds) < 2147483648.0f ? static_cast<int>(kinds) : 0;
        info.value5 = ConfigTable::Float(row, 4);
        info.value6 = ConfigTable::Int(row, 5);
        m_StageInfos.push_back(info);
    }
}

std::string PairlinkModeConfig::GetTypeConfigFile() const
{
    return std::string();
}

void PairlinkModeConfig::CreateComboScoreConfig(const std::string& path)
{
    m_ComboScores.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path))
        m_ComboScores.push_back(ConfigTable::Int(row, 1));
    Debug::Trace("[PairlinkConfig] ComboScore config loaded\n");
}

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

std::vector<std::vector<int>> PairlinkModeConfig::ReadMapConfigLines(const std::string& fileName)
{
    std::vector<std::vector<int>> maps;
    EncryptFileStream in(fileName, "r");
    std::string line;
    in.ReadLine(line, true); // the header
    while (in.ReadLine(line, true)) {
        if (line.find(DUPLICATE_MARK) != std::string::npos)
            break;
        // The first token numbers the map; each further one is the pairs of one kind.
        std::istringstream tokens(line);
        std::string token;
        std::vector<int> counts;
        bool first = true;
        while (tokens >> token) {
            if (!first)
                counts.push_back(std::atoi(token.c_str()));
            first = false;
        }
        maps.push_back(counts);
    }
    return maps;
}

std::vector<int> PairlinkModeConfig::GetTypeInfo(const std::string& fileName, int map)
{
    const std::vector<std::vector<int>> maps = ReadMapConfigLines(fileName);
    if (map < 1 || static_cast<size_t>(map) > maps.size())
        return std::vector<int>();
    return maps[static_cast<size_t>(map) - 1];
}

} // namespace Lumora
