/*
 * Loads the endless mode's settings from one XML document and the table files it names, and tells
 * how many kinds apply at a given play time. CreateModeConfig reads the background itself, then
 * passes each table's path to the method paired with its element. Those methods fill the members
 * that the getters hand out. A refused table turns the result false but does not stop the rest, so
 * after a false result some tables may be new and others unchanged. GetBlockTypeNum reads the
 * loaded rows and needs them in place first.
 */
#include "PairlinkConfigEndlessMode.h"

#include "ConfigTable.h"
#include "Debug.h"
#include "EncryptTiXmlDocument.h"
#include "XmlConfigHelper.h"

namespace Lumora {

PairlinkConfigEndlessMode::PairlinkConfigEndlessMode() = default;

PairlinkConfigEndlessMode::~PairlinkConfigEndlessMode() = default;

bool PairlinkConfigEndlessMode::CreateModeConfig(const std::string& path)
{
    EncryptTiXmlDocument doc(path);
    doc.LoadFile();
    // The result of LoadFile is not looked at; a missing Data element is what ends the read,
    // before any member has changed.
    const TiXmlElement* data = doc.FirstChildElement("Data");
    Debug::Assert(data != nullptr, "PairlinkConfigEndlessMode::CreateModeConfig NULL != xmlData");
    if (data == nullptr)
        return false;

    const TiXmlElement* background = data->FirstChildElement("BackGround");
    Debug::Assert(background != nullptr, "PairlinkConfigEndlessMode::CreateModeConfig NULL != bgElement");
    m_BackGround.path = XmlConfigHelper::Attribute(background, "Path");
    m_BackGround.file = XmlConfigHelper::Attribute(background, "File");

    // Ties an element name to the assertion text and the member function that reads its table.
    // Creators inherited from PairlinkModeConfig fit as well, since a pointer to a base member
    // converts to one of the derived class.
    struct Table
    {
        const char* element;
        const char* assertion;
        bool (PairlinkConfigEndlessMode::*create)(const std::string&);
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
    // This flag only ever goes from true to false, so a later table that loads well cannot hide an
    // earlier refusal. An absent element raises the assertion and leaves its table as it was,
    // without changing the flag.
    bool loaded = true;
    for (const Table& table : tables) {
        const TiXmlElement* node = data->FirstChildElement(table.element);
        Debug::Assert(node != nullptr, table.assertion);
        if (node != nullptr && !(this->*table.create)(XmlConfigHelper::Text(node)))
            loaded = false;
    }
    return loaded;
}

// The cells go into a local record first, so m_Logic holds either the old values or a complete new
// set, not a mix.
bool PairlinkConfigEndlessMode::CreateLoigcConfig(const std::string& path)
{
    ConfigTable table = ConfigTable::ReadFirstRow(path);
    LogicInfo logic;
    logic.value1 = table.Float(0, 0);
    logic.value2 = table.Float(0, 1);
    logic.value3 = table.Float(0, 2);
    logic.value4 = table.Float(0, 3);
    logic.value5 = table.Float(0, 4);
    logic.value6 = table.Int(0, 5);
    logic.value7 = table.Int(0, 6);
    logic.value8 = table.Int(0, 7);
    logic.value9 = table.Float(0, 8);
    logic.value10 = table.Int(0, 9);
    // Asked after the last cell, so that one answer covers all ten reads.
    if (table.Refused())
        return false;
    m_Logic = logic;
    return true;
}

bool PairlinkConfigEndlessMode::CreateTimeInfoConfig(const std::string& path)
{
    // Row 0 is the first pair's data line, row 1 the second's; a row that
    // is not there reads as zeros.
    ConfigTable table = ConfigTable::ReadPairedRows(path, 2);
    // The two rows have different layouts, so the column types must be kept apart: column 2 is a
    // float in row 0 but an integer in row 1, and column 3 is the other way round.
    TimeInfo time;
    time.first1 = table.Float(0, 0);
    time.first2 = table.Int(0, 1);
    time.first3 = table.Float(0, 2);
    time.first4 = table.Int(0, 3);
    time.first5 = table.Int(0, 4);
    time.first6 = table.Int(0, 5);
    time.first7 = table.Float(0, 6);
    time.first8 = table.Float(0, 7);
    time.second1 = table.Float(1, 0);
    time.second2 = table.Int(1, 1);
    time.second3 = table.Int(1, 2);
    time.second4 = table.Float(1, 3);
    time.second5 = table.Float(1, 4);
    time.second6 = table.Float(1, 5);
    time.second7 = table.Float(1, 6);
    if (table.Refused())
        return false;
    m_TimeInfo = time;
    return true;
}

// The rows must stand in rising order of seconds, because GetBlockTypeNum stops at the first
// threshold that is high enough.
bool PairlinkConfigEndlessMode::CreateBlockTypeConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_BlockTypeInfos, [](ConfigTable& table, size_t r) {
        return BlockTypeInfo{table.Int(r, 0), table.Int(r, 1)};
    });
}

// The braces fill BlockCountInfo by position, so reordering its fields would swap the two columns
// without a compile error.
bool PairlinkConfigEndlessMode::CreateBlockCountConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_BlockCountInfos, [](ConfigTable& table, size_t r) {
        return BlockCountInfo{table.Int(r, 0), table.Int(r, 1)};
    });
}

// Columns are matched by number and assigned by name, so the order of the struct's fields does not
// matter here, but the order in the file does.
bool PairlinkConfigEndlessMode::CreateBlockGenerateConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_BlockGenerateInfos, [](ConfigTable& table, size_t r) {
        BlockGenerateInfo info;
        info.excess = table.Int(r, 0);
        info.interval = table.Float(r, 1);
        info.waveSize = table.Int(r, 2);
        info.chanceUp = table.Float(r, 3);
        info.chanceDown = table.Float(r, 4);
        return info;
    });
}

// Each row needs five integer cells, found by position alone.
bool PairlinkConfigEndlessMode::CreateFeverBonusConfig(const std::string& path)
{
    return ConfigTable::ReadRowsInto(path, m_FeverBonusInfos, [](ConfigTable& table, size_t r) {
        FeverBonusInfo info;
        info.value1 = table.Int(r, 0);
        info.value2 = table.Int(r, 1);
        info.value3 = table.Int(r, 2);
        info.value4 = table.Int(r, 3);
        info.value5 = table.Int(r, 4);
        return info;
    });
}

// The comparison is strict, so a threshold no longer applies once it is reached. With rows (30,
// 4), (60, 5) and (90, 6), 29.5 seconds gives 4, exactly 30 gives 5, and 95 passes every row and
// gives the last value, 6.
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
