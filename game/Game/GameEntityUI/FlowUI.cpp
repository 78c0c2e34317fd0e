/*
 * Defines the traffic page component's run-time type, with GUIComponent as its parent.
 */
#include "FlowUI.h"

namespace Lumora {

const Vezaz::RTTI FlowUI::sRTTI("FlowUI", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
