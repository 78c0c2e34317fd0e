#pragma once

#include "LumoraVisualComponent.h"

class NP2DSActorRef;

namespace Lumora {

// The animated background of the login screen. Inactive until the logo is
// over (SetPlayAfterLogo): then it waits 0.1 s, plays its "splash" action
// once, waits 1.0 s after its end and asks the login component for the
// start of the login choice, unless a platform login already began
// (DisableShowButton).
class BGVisual : public LumoraVisualComponent
{
public:
    static inline const Vezaz::RTTI sRTTI{"BGVisual", &LumoraVisualComponent::sRTTI};
    static constexpr const char* ACTION_PATH = "Art/Login/Action/";
    static constexpr const char* ACTION_FILE = "Splash.npAction";
    static constexpr const char* ACTION_NAME = "splash";
    static constexpr float START_DELAY = 0.1f;     // seconds
    static constexpr float AFTER_SHOW_WAIT = 1.0f; // seconds
    static constexpr float NOT_COUNTING = -1.0f;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<BGVisual>(); }
    void OnCreate(const TiXmlElement* element) override;
    void OnDetached() override;
    void OnUpdate(float dt) override;

    void SetPlayAfterLogo();
    void SetPlay() { m_bActive = false; }
    void DisableShowButton() { m_bShowButton = false; }

    bool IsActive() const { return m_bActive; }
    bool IsShowButton() const { return m_bShowButton; }
    NP2DSActorRef* GetSplashActor() const { return m_pSplash; }

private:
    bool m_bPlayedOver = false;
    bool m_bActive = false;
    bool m_bShowButton = true;
    float m_fStartDelay = NOT_COUNTING;
    float m_fAfterShowWait = NOT_COUNTING;
    NP2DSActorRef* m_pSplash = nullptr; // a child of the root actor, which owns it
};

} // namespace Lumora
