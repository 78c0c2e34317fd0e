#include "GamePages.h"

#include "LoginRewardUIImp.h"
#include "PanelCenter.h"

namespace Lumora {

void InstallGamePages(PanelCenter& registry)
{
    registry.SetCreator(PT_LOGIN_REWARD, &LoginRewardUIImp::CreateInstance);
}

} // namespace Lumora
