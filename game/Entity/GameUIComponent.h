#pragma once

#include "GUIComponent.h"

namespace Lumora {

// The game's GUI-family base of the tile-game screen wrappers; it adds
// nothing to the GUI component and is not registered as a prototype.
class GameUIComponent : public Vezaz::GUIComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<GameUIComponent>(); }
};

} // namespace Lumora
