/*
 * Defines the type record that chains this component to its GUI base.
 */
#include "GameUIComponent.h"

namespace Lumora {

const Vezaz::RTTI GameUIComponent::sRTTI("GameUIComponent", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
