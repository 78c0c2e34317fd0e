#pragma once

#include <memory>

#include "GameAIComponent.h"
#include "PairlinkQuick.h"
#include "GameUIComponent.h"
#include "ItemShow.h"
#include "LumoraVisualComponent.h"
#include "PairlinkAI.h"
#include "PairlinkForegroundVisual.h"
#include "PairlinkEUI.h"
#include "PairlinkUI.h"
#include "PairlinkItemVisual.h"
#include "PairlinkLinkVisual.h"
#include "PairlinkStarVisual.h"
#include "PairlinkVisual.h"

// Stand-ins of the tile game's components until the modes and the game
// pages land: registered under their class names so that the game
// templates build, with only the calls the game flow makes. The board
// visuals are the real ones (game/Game/PairlinkVisual).

namespace Lumora {

template <class Derived, class Base>
class ComponentStandIn : public Base
{
public:
    const Vezaz::RTTI* GetRTTI() const override { return &Derived::sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Derived>(); }
};

} // namespace Lumora
