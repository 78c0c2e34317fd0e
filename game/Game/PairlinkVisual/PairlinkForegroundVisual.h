#pragma once

#include <memory>

#include "LumoraVisualComponent.h"
#include "PairlinkSprite.h"
#include "Vec2D.h"

namespace Lumora {

// A foreground effect with three animations ("Hint" looping, "timefly" and
// "time" once). Its life and velocity start at -1 and 0; nothing in the tile
// game sets them, so an effect stays where it was put until told otherwise.
class PairlinkForegroundVisual : public LumoraVisualComponent
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr const char* EFFECT_PATH = "Art/Pairlink/Action/Effect/";
    static constexpr const char* EFFECT_FILE = "foregroundEffect.npAction";

    enum ForegroundEffectState
    {
        NONE = 0,
        HINT = 1,
        TIME_FLY = 2,
        TIME = 3,
    };

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkForegroundVisual>(); }
    void OnCreate(const TiXmlElement* element) override;
    void OnUpdate(float dt) override;

    void SetState(ForegroundEffectState state, const Vezaz::Vec2D<float>* position);
    ForegroundEffectState GetState() const { return m_State; }
    const PairlinkSprite& GetSprite() const { return m_Sprite; }

private:
    PairlinkSprite m_Sprite;
    ForegroundEffectState m_State = NONE;
    Vezaz::Vec2D<float> m_Position;
    Vezaz::Vec2D<float> m_Velocity;
    float m_fLife = -1.0f;
};

} // namespace Lumora
