/*
 * Defines the console component's run-time type, with GUIComponent as its parent.
 */
#include "GMUI.h"

namespace Lumora {

const Vezaz::RTTI GMUI::sRTTI("GMUI", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
