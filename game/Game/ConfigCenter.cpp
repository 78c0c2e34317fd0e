/*
 * Keeps two lookup tables behind one initialised flag. Init has to run before LoadShareConfig,
 * which returns without reading anything otherwise; the lookups check the table pointers
 * themselves.
 */
#include "ConfigCenter.h"

#include "Debug.h"
#include "KestrelPlatformUtil.h"

namespace Lumora {

void ConfigCenter::Init()
{
    // A repeated Init keeps the existing tables, so pointers handed out by GetShareConfig and
    // GetResultTipsConfig stay valid.
    if (m_bInitialised)
        return;
    m_pShareConfig = std::make_unique<ShareConfig>();
    m_pResultTips = std::make_unique<ResultTipsConfig>();
    m_bInitialised = true;
}

void ConfigCenter::LoadShareConfig()
{
    LoadShareConfig(KestrelPlatformUtil::GetIns()->GetPlatform());
}

void ConfigCenter::LoadShareConfig(int platform)
{
    if (!m_bInitialised)
        return;
    m_pShareConfig->LoadCfg(SHARE_CONFIG_FILE, platform);
    m_pResultTips->LoadCfg(RESULT_TIP_FILE);
    Debug::Trace("[ConfigCenter] share rows %zu, result tips %zu", m_pShareConfig->GetCount(),
                 m_pResultTips->GetTips().size());
}

ShareMsg ConfigCenter::GetShareMsg(int row) const
{
    return m_pShareConfig ? m_pShareConfig->GetShareMsg(row) : ShareMsg();
}

std::string ConfigCenter::GetTipByScore(int score, int reference2, int reference1) const
{
    return m_pResultTips ? m_pResultTips->GetTipByScore(score, reference2, reference1) : std::string();
}

} // namespace Lumora
