#pragma once

#include <memory>
#include <vector>

#include "EventMAPEntry.h"
#include "PairlinkUILevelUpDesign.h"
#include "PairlinkUILink.h"

namespace Lumora {

class PairlinkUIBase;
class UIBackgroundAnime;

// The level-up page (type 11), over the result: the new level, its score
// bonus, the diamond reward or the coin bonus picture, and sparks around
// the decoration until the player closes it, which confirms the result to
// the rules.
class PairlinkUILevelUpImp : public PairlinkUILevelUpDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int SOUND_LEVEL_UP = 3;
    static constexpr float PARTICLE_SECONDS = 0.5f;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    PairlinkUILevelUpImp();
    ~PairlinkUILevelUpImp() override;

    void SetComponent(PairlinkUIBase* component);
    void Reset();
    void UpdateUI();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    // Particles played so far (each timer pass plays one).
    int GetParticlesPlayed() const { return m_iParticles; }

private:
    void PlayParticle();
    void OnTouchCloseBtn();

    PairlinkUILink m_pComponent; // null once the component went
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    std::vector<EventMAPEntry<PairlinkUILevelUpImp>> m_EventMap;
    int m_iParticles = 0;
};

} // namespace Lumora
