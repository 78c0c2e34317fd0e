#include "GamePages.h"

#include "LoginRewardUIImp.h"
#include "PairlinkUILevelUpImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "PanelCenter.h"

namespace Lumora {

void InstallGamePages(PanelCenter& registry)
{
    registry.SetCreator(PT_LOGIN_REWARD, &LoginRewardUIImp::CreateInstance);
    registry.SetCreator(PT_RESULT_SCORE, &PairlinkUIResultScoreImp::CreateInstance);
    registry.SetCreator(PT_LEVEL_UP, &PairlinkUILevelUpImp::CreateInstance);
}

} // namespace Lumora
