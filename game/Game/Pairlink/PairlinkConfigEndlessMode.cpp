#include "PairlinkConfigEndlessMode.h"

#include "ConfigTable.h"
#include "Debug.h"
#include "EncryptTiXmlDocument.h"
#include "XmlConfigHelper.h"

namespace Lumora {

PairlinkConfigEndlessMode::PairlinkConfigEndlessMode() = default;

PairlinkConfigEndlessMode::~PairlinkConfigEndlessMode() = default;

void PairlinkConfigEndlessMode::CreateModeConfig(const std::string& path)
{
    EncryptTiXmlDocument doc(path);
    doc.LoadFile();
    const TiXmlElement* data = doc.FirstChildElement("Data");
    Debug::Assert(data != nullptr, "PairlinkConfigEndlessMode::CreateModeConfig NULL != xmlData");
    if (data == nullptr)
        return;

    const TiXmlElement* background = data->FirstChildElement("BackGround");
    Debug::Assert(background != nullptr, "PairlinkConfigEndlessMode::CreateModeConfig NULL != bgElement");
    m_BackGround.path = XmlConfigHelper::Attribute(background, "Path");
    m_BackGround.file = XmlConfigHelper::Attribute(background, "File");

    struct Table
    {
        const char* element;
        const char* assertion;
        void (PairlinkConfigEndlessMode::*create)(const std::string&);
    };
    const Table tables[] = {
        {"Square", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node1",
         &PairlinkConfigEndlessMode::CreateBlockConfig},
        {"Stage", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node2",
         &PairlinkConfigEndlessMode::CreateStageConfig},
        {"Logic", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node3",
         &PairlinkConfigEndlessMode::CreateLoigcConfig},
        {"Time", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node4",
         &PairlinkConfigEndlessMode::CreateTimeInfoConfig},
        {"BlockType", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node5",
         &PairlinkConfigEndlessMode::CreateBlockTypeConfig},
        {"BlockCount", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node6",
         &PairlinkConfigEndlessMode::CreateBlockCountConfig},
        {"BlockGenerate", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node7",
         &PairlinkConfigEndlessMode::CreateBlockGenerateConfig},
        {"FeverBonus", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node8",
         &PairlinkConfigEndlessMode::CreateFeverBonusConfig},
        {"ComboScore", "PairlinkConfigEndlessMode::CreateModeConfig NULL != node9",
         &PairlinkConfigEndlessMode::CreateComboScoreConfig},
    };
    for (const Table& table : tables) {
        const TiXmlElement* node = data->FirstChildElement(table.element);
        Debug::Assert(node != nullptr, table.assertion);
        if (node != nullptr)
            (this->*table.create)(XmlConfigHelper::Text(node));
    }
}

void PairlinkConfigEndlessMode::CreateLoigcConfig(const std::string& path)
{
    const ConfigTable::Row row = ConfigTable::ReadFirstRow(path);
    m_Logic = LogicInfo();
    m_Logic.value1 = ConfigTable::Float(row, 0);
    m_Logic.value2 = ConfigTable::Float(row, 1);
    m_Logic.value3 = ConfigTable::Float(row, 2);
    m_Logic.value4 = ConfigTable::Float(row, 3);
    m_Logic.value5 = ConfigTable::Float(row, 4);
    m_Logic.value6 = ConfigTable::Int(row, 5);
    m_Logic.value7 = ConfigTable::Int(row, 6);
    m_Logic.value8 = ConfigTable::Int(row, 7);
    m_Logic.value9 = ConfigTable::Float(row, 8);
    m_Logic.value10 = ConfigTable::Int(row, 9);
}

void PairlinkConfigEndlessMode::CreateTimeInfoConfig(const std::string& path)
{
    const std::vector<ConfigTable::Row> rows = ConfigTable::ReadPairedRows(path, 2);
    const ConfigTable::Row empty;
    const ConfigTable::Row& a = rows.size() > 0 ? rows[0] : empty;
    const ConfigTable::Row& b = rows.size() > 1 ? rows[1] : empty;
    m_TimeInfo = TimeInfo();
    m_TimeInfo.first1 = ConfigTable::Float(a, 0);
    m_TimeInfo.first2 = ConfigTable::Int(a, 1);
    m_TimeInfo.first3 = ConfigTable::Float(a, 2);
    m_TimeInfo.first4 = ConfigTable::Int(a, 3);
    m_TimeInfo.first5 = ConfigTable::Int(a, 4);
    m_TimeInfo.first6 = ConfigTable::Int(a, 5);
    m_TimeInfo.first7 = ConfigTable::Float(a, 6);
    m_TimeInfo.first8 = ConfigTable::Float(a, 7);
    m_TimeInfo.second1 = ConfigTable::Float(b, 0);
    m_TimeInfo.second2 = ConfigTable::Int(b, 1);
    m_TimeInfo.second3 = ConfigTable::Int(b, 2);
    m_TimeInfo.second4 = ConfigTable::Float(b, 3);
    m_TimeInfo.second5 = ConfigTable::Float(b, 4);
    m_TimeInfo.second6 = ConfigTable::Float(b, 5);
    m_TimeInfo.second7 = ConfigTable::Float(b, 6);
}

void PairlinkConfigEndlessMode::CreateBlockTypeConfig(const std::string& path)
{
    m_BlockTypeInfos.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path))
        m_BlockTypeInfos.push_back(BlockTypeInfo{ConfigTable::Int(row, 0), ConfigTable::Int(row, 1)});
}

void PairlinkConfigEndlessMode::CreateBlockCountConfig(const std::string& path)
{
    m_BlockCountInfos.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path))
        m_BlockCountInfos.push_back(BlockCountInfo{ConfigTable::Int(row, 0), ConfigTable::Int(row, 1)});
}

void PairlinkConfigEndlessMode::CreateBlockGenerateConfig(const std::string& path)
{
    m_BlockGenerateInfos.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path)) {
        BlockGenerateInfo info;
        info.excess = ConfigTable::Int(row, 0);
        info.interval = ConfigTable::Float(row, 1);
        info.waveSize = ConfigTable::Int(row, 2);
        info.chanceUp = ConfigTable::Float(row, 3);
        info.chanceDown = ConfigTable::Float(row, 4);
        m_BlockGenerateInfos.push_back(info);
    }
}

void PairlinkConfigEndlessMode::CreateFeverBonusConfig(const std::string& path)
{
    m_FeverBonusInfos.clear();
    for (const ConfigTable::Row& row : ConfigTable::ReadRows(path)) {
        FeverBonusInfo info;
        info.value1 = ConfigTable::Int(row, 0);
        info.value2 = ConfigTable::Int(row, 1);
        info.value3 = ConfigTable::Int(row, 2);
        info.value4 = ConfigTable::Int(row, 3);
        info.value5 = ConfigTable::Int(row, 4);
        m_FeverBonusInfos.push_back(info);
    }
}

int PairlinkConfigEndlessMode::GetBlockTypeNum(float seconds) const
{
    Debug::Assert(!m_BlockTypeInfos.empty(), "blocktypeInfo is empty\n");
    if (m_BlockTypeInfos.empty())
        return 0;
    for (const BlockTypeInfo& info : m_BlockTypeInfos)
        if (static_cast<float>(info.seconds) > seconds)
            return info.kinds;
    return m_BlockTypeInfos.back().kinds;
}

} // namespace Lumora
