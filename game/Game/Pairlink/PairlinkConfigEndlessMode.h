#pragma once

#include <string>
#include <vector>

#include "PairlinkModeConfig.h"

namespace Lumora {

// The endless mode's configuration: logic and time values, the kinds by
// play time, the wave tables and the fever bonus.
class PairlinkConfigEndlessMode : public PairlinkModeConfig
{
public:
    PairlinkConfigEndlessMode();
    ~PairlinkConfigEndlessMode() override;

    bool CreateModeConfig(const std::string& path) override;
    bool CreateLoigcConfig(const std::string& path);
    bool CreateTimeInfoConfig(const std::string& path);
    bool CreateBlockTypeConfig(const std::string& path);
    bool CreateBlockCountConfig(const std::string& path);
    bool CreateBlockGenerateConfig(const std::string& path);
    bool CreateFeverBonusConfig(const std::string& path);

    // The kinds of the first row whose threshold is above the seconds; the
    // last row's when none is; 0 for an empty table.
    int GetBlockTypeNum(float seconds) const;

    const LogicInfo& GetLogic() const { return m_Logic; }
    const TimeInfo& GetTimeInfo() const { return m_TimeInfo; }
    const std::vector<BlockTypeInfo>& GetBlockTypeInfos() const { return m_BlockTypeInfos; }
    const std::vector<BlockCountInfo>& GetBlockCountInfos() const { return m_BlockCountInfos; }
    const std::vector<BlockGenerateInfo>& GetBlockGenerateInfos() const { return m_BlockGenerateInfos; }
    const std::vector<FeverBonusInfo>& GetFeverBonusInfos() const { return m_FeverBonusInfos; }

private:
    LogicInfo m_Logic;
    TimeInfo m_TimeInfo;
    std::vector<BlockTypeInfo> m_BlockTypeInfos;
    std::vector<BlockCountInfo> m_BlockCountInfos;
    std::vector<BlockGenerateInfo> m_BlockGenerateInfos;
    std::vector<FeverBonusInfo> m_FeverBonusInfos;
};

} // namespace Lumora
