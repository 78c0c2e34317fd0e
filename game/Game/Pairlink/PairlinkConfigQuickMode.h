#pragma once

#include <string>
#include <vector>

#include "PairlinkModeConfig.h"

namespace Lumora {

// The quick mode's configuration: its tables, the map configuration files of
// the two orientations and the tutorial, and the maps drawn for each stage
// of a game.
class PairlinkConfigQuickMode : public PairlinkModeConfig
{
public:
    PairlinkConfigQuickMode();
    ~PairlinkConfigQuickMode() override;

    bool CreateModeConfig(const std::string& path) override;
    bool CreateDifficultyInfoConfig(const std::string& path);
    bool CreateMapInfoConfig(const std::string& path);
    bool CreateBombBonusConfig(const std::string& path);

    // The total pair count of every map line, in map order.
    static std::vector<int> GenerateBlockCountInfo(const std::string& fileName);

    // Draws the maps of every stage for a new game; consecutive stages do
    // not repeat a map while their range allows another.
    void GenerateMapIndexes(bool unused = false);
    // The map drawn for a stage (numbered from 1); past the last stage the
    // last stage's map; -1 below 1 or before any draw.
    int GetMapIndex(int stage, bool second) const;
    std::string GetMapFilePath(int map) const;
    std::string GetTutorialMapFilePath(int map) const;
    // The pair count of a map: by orientation once the tutorial's game is
    // done, else from the tutorial list at the tutorial's current map (both
    // asked of the stores, StoreQueries).
    int GetBlockPairNum(int map) const;

    void SetMapPaths(const std::string& landscape, const std::string& portrait);

    const std::vector<int>& GetDifficulty() const { return m_Difficulty; }
    const std::vector<MapInfo>& GetMapInfos() const { return m_MapInfos; }
    const std::vector<BombBonusInfo>& GetBombBonusInfos() const { return m_BombBonusInfos; }
    const std::vector<int>& GetLandscapeBlockCounts() const { return m_LandscapeBlockCounts; }
    const std::vector<int>& GetPortraitBlockCounts() const { return m_PortraitBlockCounts; }
    const std::vector<int>& GetTutorialBlockCounts() const { return m_TutorialBlockCounts; }

private:
    std::vector<int> m_Difficulty;
    std::vector<MapInfo> m_MapInfos;
    std::vector<BombBonusInfo> m_BombBonusInfos;
    std::vector<int> m_LandscapeBlockCounts;
    std::vector<int> m_PortraitBlockCounts;
    std::vector<int> m_TutorialBlockCounts;
    std::vector<int> m_FirstMapIndexes;
    std::vector<int> m_SecondMapIndexes;
    std::string m_strMapPathLandscape;
    std::string m_strMapPathPortrait;
};

} // namespace Lumora
