#include "TouchNode.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(TouchNode, NPNode)

} // namespace Lumora
