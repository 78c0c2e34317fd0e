#pragma once

#include "NPNode.h"

namespace Lumora {

// The scene node class of the sprite visual manager's root; it updates and
// renders exactly as a scene node.
class TouchNode : public NPNode
{
    NP_DECLARE_RTTI

public:
    TouchNode() = default;
};

} // namespace Lumora
