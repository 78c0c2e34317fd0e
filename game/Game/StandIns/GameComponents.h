#pragma once

#include <memory>

#include "GameAIComponent.h"
#include "PairlinkQuick.h"
#include "GameUIComponent.h"
#include "PairlinkAI.h"
#include "LumoraVisualComponent.h"

// Stand-ins of the tile game's components until the rules, the game pages
// and the board visuals land: registered under their class names so that
// the game templates build, with only the calls the game flow makes.

namespace Lumora {

template <class Derived, class Base>
class ComponentStandIn : public Base
{
public:
    const Vezaz::RTTI* GetRTTI() const override { return &Derived::sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Derived>(); }
};

class PairlinkAIEndlessMode : public ComponentStandIn<PairlinkAIEndlessMode, PairlinkAI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkAIEndlessMode", &PairlinkAI::sRTTI};
};

class PairlinkUI : public ComponentStandIn<PairlinkUI, GameUIComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkUI", &GameUIComponent::sRTTI};
};

class PairlinkEUI : public ComponentStandIn<PairlinkEUI, GameUIComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkEUI", &GameUIComponent::sRTTI};
};

class PairlinkVisual : public ComponentStandIn<PairlinkVisual, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkVisual", &LumoraVisualComponent::sRTTI};
    void ResetBG() { ++backgroundResets; }
    int backgroundResets = 0;
};

class PairlinkItemVisual : public ComponentStandIn<PairlinkItemVisual, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkItemVisual", &LumoraVisualComponent::sRTTI};
};

class ItemShow : public ComponentStandIn<ItemShow, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"ItemShow", &LumoraVisualComponent::sRTTI};
};

class PairlinkStarVisual : public ComponentStandIn<PairlinkStarVisual, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkStarVisual", &LumoraVisualComponent::sRTTI};
};

class PairlinkForegroundVisual : public ComponentStandIn<PairlinkForegroundVisual, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkForegroundVisual", &LumoraVisualComponent::sRTTI};
};

class PairlinkLinkVisual : public ComponentStandIn<PairlinkLinkVisual, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"PairlinkLinkVisual", &LumoraVisualComponent::sRTTI};
};

class BGVisual : public ComponentStandIn<BGVisual, LumoraVisualComponent>
{
public:
    static inline const Vezaz::RTTI sRTTI{"BGVisual", &LumoraVisualComponent::sRTTI};
};

} // namespace Lumora
