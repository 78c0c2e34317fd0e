#pragma once

#include <memory>
#include <string>

#include "ResultTipsConfig.h"
#include "ShareConfig.h"
#include "Singleton.h"

namespace Lumora {

// The two small tables of the session: the share messages and the result
// tips. Init makes them empty once; LoadShareConfig reads both each time a
// login has entered the game (the share rows are replaced, the tips are
// appended again behind the first copy, which changes no answer).
class ConfigCenter : public Vezaz::Singleton<ConfigCenter>
{
public:
    static constexpr const char* SHARE_CONFIG_FILE = "Config/shareConfig.csv";
    static constexpr const char* RESULT_TIP_FILE = "Config/resultTip.csv";

    virtual ~ConfigCenter() = default;

    void Init();
    // The links follow the signed-in platform of the bridge.
    void LoadShareConfig();
    void LoadShareConfig(int platform);
    bool IsInitialised() const { return m_bInitialised; }

    // Both answer empty before Init.
    ShareMsg GetShareMsg(int row) const;
    std::string GetTipByScore(int score, int reference2, int reference1) const;
    const ShareConfig* GetShareConfig() const { return m_pShareConfig.get(); }
    const ResultTipsConfig* GetResultTipsConfig() const { return m_pResultTips.get(); }

private:
    std::unique_ptr<ShareConfig> m_pShareConfig;
    std::unique_ptr<ResultTipsConfig> m_pResultTips;
    bool m_bInitialised = false;
};

} // namespace Lumora
