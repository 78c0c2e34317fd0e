/*
 * Defines the root type record; its null parent ends the chain.
 */
#include "Component.h"

namespace Vezaz {

const RTTI Component::sRTTI("Component", nullptr);

} // namespace Vezaz
