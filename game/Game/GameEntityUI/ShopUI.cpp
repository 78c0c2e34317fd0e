#include "ShopUI.h"

namespace Lumora {

const Vezaz::RTTI ShopUI::sRTTI("ShopUI", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
