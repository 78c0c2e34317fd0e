// Board tables and map files: ConfigTable's three readers, the mode tables
// of both game modes, the map-information tables and the map loader
// (PairlinkMap::GenerateMapByIndex), each over an enciphered file.
//
// Input: one mode byte (which reader), four parameter bytes for the map
// loader, then the plain text of the file, which is enciphered here so the
// readers get past the digest check (the ocry harness covers the check).
#include "ConfigTable.h"
#include "EncryptFile.h"
#include "FuzzSupport.h"
#include "PairlinkConfigEndlessMode.h"
#include "PairlinkConfigQuickMode.h"
#include "PairlinkMap.h"
#include "RandomGenerator.h"

#include <string>
#include <vector>

using namespace Lumora;

namespace {

// Reads every column of every row as each kind of number.
void ReadCells(ConfigTable table)
{
    for (size_t row = 0; row < table.RowCount(); ++row)
        for (size_t column = 0; column <= table.GetRow(row).size(); ++column) {
            table.Int(row, column);
            table.Float(row, column);
            table.TruncatedInt(row, column);
        }
}

void ReadTables(const std::string& path)
{
    ReadCells(ConfigTable::ReadRows(path));
    ReadCells(ConfigTable::ReadFirstRow(path));
    ReadCells(ConfigTable::ReadPairedRows(path, 2));
    for (int map = -1; map < 4; ++map)
        PairlinkModeConfig::GetTypeInfo(path, map);
    PairlinkConfigQuickMode::GenerateBlockCountInfo(path);
}

void ReadModeTables(const std::string& path)
{
    PairlinkConfigEndlessMode endless;
    endless.CreateLoigcConfig(path);
    endless.CreateTimeInfoConfig(path);
    endless.CreateBlockTypeConfig(path);
    endless.CreateBlockCountConfig(path);
    endless.CreateBlockGenerateConfig(path);
    endless.CreateFeverBonusConfig(path);
    endless.CreateComboScoreConfig(path);
    endless.CreateStageConfig(path);
    endless.CreateBlockConfig(path);
    for (float seconds : {0.0f, 30.0f, 1e6f})
        endless.GetBlockTypeNum(seconds);
    for (int combo : {-1, 0, 3, 1000})
        endless.GetComboScoreByComboNum(combo);

    PairlinkConfigQuickMode quick;
    quick.CreateDifficultyInfoConfig(path);
    quick.CreateMapInfoConfig(path);
    quick.CreateBombBonusConfig(path);
    quick.CreateStageConfig(path);
}

void ReadModeFiles(const std::string& path)
{
    PairlinkConfigEndlessMode endless;
    endless.CreateModeConfig(path);
    PairlinkConfigQuickMode quick;
    quick.CreateModeConfig(path);
}

void LoadMap(const std::string& path, fuzz::Input& params)
{
    const int totalKinds = params.Byte() % 40;
    const int bombs = params.Byte() % 8;
    std::vector<int> pairs(params.Byte() % 8, 2 + params.Byte() % 8);
    std::vector<int> specials;
    for (int i = 0; i < int(pairs.size()) / 2; ++i)
        specials.push_back(-1 - i);
    RandomGenerator::Init(7u);
    PairlinkMap map;
    if (!map.GenerateMapByIndex(path, totalKinds, bombs, pairs, specials))
        return;
    PairlinkMap::Pos first{};
    PairlinkMap::Pos second{};
    map.GetHintPair(&first, &second);
    map.GetAllHintPair();
    map.CheckMap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    fuzz::Input params(in.Data(), std::min<size_t>(4, in.Left()));
    in.Take(4);
    const std::string plain = in.Rest();
    if (plain.empty())
        return 0;
    const std::string image = EncodeEncryptedFile(plain);
    const std::string file =
        fuzz::WriteTempFile("table.ocry", reinterpret_cast<const uint8_t*>(image.data()), image.size());
    const std::string path = file.substr(0, file.size() - 4) + "csv";

    switch (mode % 4) {
    case 0: ReadTables(path); break;
    case 1: ReadModeTables(path); break;
    case 2: ReadModeFiles(path.substr(0, path.size() - 3) + "xml"); break;
    default: LoadMap(path, params); break;
    }
    return 0;
}
