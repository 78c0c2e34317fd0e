#pragma once

#include <string>

#include "Entity.h"
#include "HudShell.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "NPVector2.h"
#include "PairlinkHudParts.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "StringHelper.h"

namespace Lumora {

// What the quick and the endless head-up pages do alike, over their layout
// class (Design, which binds the controls of the same names) and for their
// UI component (Component): the component link, the countdown, the score
// and its effects, the heart count, and opening the pause menu.
template <class Design, class Component>
class PairlinkHudPage : public Design
{
public:
    ~PairlinkHudPage() override
    {
        // The page may go first (the registry deletes it at a screen switch).
        if (m_pComponent != nullptr)
            m_pComponent->ReleaseUIImp();
    }

    void SetComponent(Component* component)
    {
        m_pComponent = component;
        if (component != nullptr)
            component->InitComboEffect(this, this->m_pScore_Label);
    }
    Component* GetComponent() const { return m_pComponent; }

    void InitCountDown(float current, float total)
    {
        m_fStageTime = total;
        HudParts::SetProgress(this->m_pCountdown_ProgressBar, current / HudParts::AtLeastOne(m_fStageTime));
        HudParts::SetText(this->m_pCountPB_Label, HudParts::SecondsText(current));
    }
    void SetCountDown(float seconds)
    {
        if (seconds <= HudParts::HURRY_SECONDS)
            HudParts::PlayFirstActor(this->m_pPicCountdown);
        HudParts::SetProgress(this->m_pCountdown_ProgressBar, seconds / HudParts::AtLeastOne(m_fStageTime));
        HudParts::SetText(this->m_pCountPB_Label, HudParts::SecondsText(seconds));
        if (seconds < HudParts::LAST_SECOND)
            HudParts::SetActive(this->m_pPause_Button, false);
    }
    void SetScore(int score) { HudParts::SetText(this->m_pScore_Label, NumberFormat(score)); }
    void ShowTimeAddEffect() { HudParts::PlayShowAnim(this->m_pCountPB_Label); }
    void ShowStarScoreEffect()
    {
        if (!HudParts::IsVisible(this->m_pScore_Label))
            return;
        this->m_pScore_Label->SetHideAnimPlay();
        this->m_pScore_Label->SetShowAnimPlay();
    }
    void UpdateAI(float) {}

    void Update(float dt) override
    {
        Design::Update(dt);
        if (this->m_pCoin_Label != nullptr && PlayerData::self != nullptr)
            HudParts::SetText(this->m_pCoin_Label, std::to_string(PlayerData::self->GetDisplayTotalHeartNumber()));
    }

    float GetStageTime() const { return m_fStageTime; }
    HudParts::PauseClock& GetPauseClock() { return m_PauseClock; }

protected:
    // The pause menu opens: the game knows, the pause button is off, the
    // pause clock runs and the rules pause.
    void OpenPauseMenu()
    {
        HudShell::Get().SetPauseMenuOpen(true);
        HudParts::PlayShowAnim(this->m_pPauseMenu_Panel);
        HudParts::SetActive(this->m_pPause_Button, false);
        m_PauseClock.Start();
        if (m_pComponent != nullptr)
            m_pComponent->Pause();
    }
    // The pause menu closes; the seconds paused in this game so far.
    float ClosePauseMenu()
    {
        HudShell::Get().SetPauseMenuOpen(false);
        HudParts::HideAnimated(this->m_pPauseMenu_Panel);
        m_PauseClock.Stop();
        return m_PauseClock.TotalSeconds();
    }
    // Paused too long: the rules end the game with quit mode 2.
    void EndPausedTooLong() { HudShell::Get().EndPausedTooLong(GameEntity()); }
    void PlayStartSound()
    {
        if (SoundManager::self != nullptr)
            SoundManager::self->PlaySoundEffect(GameEntity(), HudParts::START_SOUND, false);
    }
    // The game entity the component belongs to, or null.
    Vezaz::Entity* GameEntity() const { return m_pComponent != nullptr ? m_pComponent->GetOwner() : nullptr; }

    Component* m_pComponent = nullptr;
    float m_fStageTime = 0.0f;
    HudParts::PauseClock m_PauseClock;
};

} // namespace Lumora
