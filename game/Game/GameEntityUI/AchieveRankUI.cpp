#include "AchieveRankUI.h"

namespace Lumora {

const Vezaz::RTTI AchieveRankUI::sRTTI("AchieveRankUI", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
