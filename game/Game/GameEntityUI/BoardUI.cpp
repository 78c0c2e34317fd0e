/*
 * Defines the notice board component's run-time type, with GUIComponent as its parent.
 */
#include "BoardUI.h"

namespace Lumora {

const Vezaz::RTTI BoardUI::sRTTI("BoardUI", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
