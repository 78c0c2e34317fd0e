/*
 * Runs the quick game's head-up page from an optional tutorial panel to the time-over picture.
 * StartCount either shows one panel and waits for its dismiss button or goes straight on; both
 * ways meet in PlayStart, and the end of the start picture's show animation calls StartGame. Bits
 * held by TutorialManager choose the way, and they are written when the game ends, when it is
 * quit, or when the bomb reminder is dismissed. Guests get no tutorial panel, no heart box and no
 * limit on pausing.
 */
#include "PairlinkUIImp.h"

#include "ComboEffectManager.h"
#include "Entity.h"
#include "HudShell.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "PairlinkModeConfig.h"
#include "PairlinkUI.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "TutorialManager.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(PairlinkUIImp, PairlinkUIDesign)

namespace {

// Tutorial bits of the first real game and of the bomb reminder, and the
// server settings that store them.
constexpr int kQuickHudIntroBit = 11;
constexpr int kQuickHudIntroSetting = 14;
constexpr int kQuickHudBombBit = 15;
constexpr int kQuickHudBombSetting = 18;

bool QuickHudIsGuest()
{
    // Without player data the player counts as registered, so the heart box stays and the pause
    // limit applies.
    return PlayerData::self != nullptr && PlayerData::self->IsGuest();
}

bool QuickHudTutorialBit(int bit)
{
    // Without a tutorial manager every bit reads as unset, so a player who is not a guest then
    // gets the time intro.
    return TutorialManager::self != nullptr && TutorialManager::self->GetTutorialSingleBit(bit);
}

void QuickHudSetBit(int setting, int bit)
{
    if (TutorialManager::self != nullptr)
        TutorialManager::self->SetBitToServer(setting, bit, true);
}

} // namespace

NPGUIWindow* PairlinkUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_QUICK_GAME, &PairlinkUIImp::Create);
}

NPOwned<NPGUIWindow> PairlinkUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIImp());
}

void PairlinkUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    PairlinkUIDesign::OnLoadChildren(args);
    HudParts::SetVisibleNow(m_pPauseMenu_Panel, false);
    HudParts::SetVisibleNow(m_pTimeOver_Picture, false);
    HudParts::SetVisibleNow(m_pTimeplus_Picture, false);
}

int PairlinkUIImp::GetKillsPerBomb() const
{
    // Read from the shared data on each call, so a changed value takes effect at the next
    // SetBombPanel.
    return HudParts::AtLeastOne(PairlinkModeConfig::s_DynamicGameplayData.killsPerBomb);
}

void PairlinkUIImp::InitPairlinkUI()
{
    Show(false);
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboInvisible();
    for (NPGUIControl* shown : {static_cast<NPGUIControl*>(m_pCountdownTime_Panel), static_cast<NPGUIControl*>(m_pScore_Label),
                                static_cast<NPGUIControl*>(m_pBomb_Panel), static_cast<NPGUIControl*>(m_pPause_Button)})
        HudParts::SetVisibleNow(shown, true);
    for (NPGUIControl* hidden : {static_cast<NPGUIControl*>(m_pPauseMenu_Panel), static_cast<NPGUIControl*>(m_pStart_Picture),
                                 static_cast<NPGUIControl*>(m_pTimeOver_Picture), static_cast<NPGUIControl*>(m_pTimeplus_Picture),
                                 static_cast<NPGUIControl*>(m_pvic_Picture)})
        HudParts::SetVisibleNow(hidden, false);
    // This has to come before StartCount, which turns the dismiss button on again when a tutorial
    // panel opens.
    SetClickButton(false);
    HudParts::StopFirstActor(m_pPicCountdown);
    // A guest has no hearts: a box reading 0 would only puzzle him.
    HudParts::SetVisibleNow(m_pCoin_Panel, !QuickHudIsGuest());
    StartCount();
}

void PairlinkUIImp::StartCount()
{
    HudParts::SlideInFromAbove(m_pCountdownTime_Panel);
    HudParts::SlideInFromAbove(m_pNPGUIPanel);
    HudParts::PostAnimMessage(m_pPause_Panel, true);
    // Stays off through a tutorial panel and the start animation; StartGame turns it on.
    HudParts::SetActive(m_pPause_Button, false);
    if (!QuickHudIsGuest()) {
        // The time intro goes before the bomb reminder, and each returns early, so one game shows
        // at most one panel. The start sound, picture and music then wait for DismissTutorial.
        if (!QuickHudTutorialBit(kQuickHudIntroBit)) {
            ShowTimeIntro();
            return;
        }
        if (TutorialManager::self != nullptr && TutorialManager::self->NeedRemindBomb()) {
            HudParts::SetVisibleNow(m_pBompTutorial_Panel, true);
            // A language other than 0 or 1 leaves the picture as it was.
            if (NPConfig::mGlobalLang == 0)
                HudParts::SetVisibleNow(m_pBombChinese_Picture, true);
            else if (NPConfig::mGlobalLang == 1)
                HudParts::SetVisibleNow(m_pBombChinese_Picture, false);
            HudParts::SetVisibleNow(m_pBGTutorial_Picture, true);
            SetClickButton(true);
            return;
        }
    }
    PlayStart();
}

void PairlinkUIImp::PlayStart()
{
    PlayStartSound();
    HudParts::PlayShowAnim(m_pStart_Picture);
    HudShell::Get().PlayMusic(GameEntity());
}

void PairlinkUIImp::SetClickButton(bool active)
{
    // The dismiss button is only seen with its tutorial panel.
    HudParts::SetActive(m_pClick_Button, active);
    HudParts::SetVisibleNow(m_pClick_Button, active);
}

void PairlinkUIImp::ShowTimeIntro()
{
    // Showing the panel does not set the intro bit; EndGame and QuitGame do. The restart button's
    // path on this page leaves the bit alone, so the intro can appear again in the next game.
    HudParts::SetVisibleNow(m_pTimeover_Panel, true);
    HudParts::SetVisibleNow(m_pBGTutorial_Picture, true);
    SetClickButton(true);
    if (NPConfig::mGlobalLang == 1)
        HudParts::SetVisibleNow(m_pSixtySec_Label, false);
    else if (NPConfig::mGlobalLang == 0)
        HudParts::SetVisibleNow(m_pSixtySec_Label, true);
}

void PairlinkUIImp::InitBombPanel()
{
    HudParts::SetProgress(m_pBomb_ProgressBar, 0.0f);
}

void PairlinkUIImp::SetBombPanel(int counter, bool countedUp)
{
    const int k = GetKillsPerBomb();
    // With 8 kills per bomb, counter 19 leaves 3: the marker is shown and the bar stands at 0.375.
    // Counter 18 leaves 2, which hides the marker here, whereas the endless page leaves it
    // unchanged.
    const int r = counter % k;
    if (r > HudParts::MARKER_FROM) {
        HudParts::SetVisibleNow(m_pvic_Picture, true);
        HudParts::PlaceMarker(m_pvic_Picture, m_pBomb_ProgressBar, r, k);
    } else {
        HudParts::SetVisibleNow(m_pvic_Picture, false);
    }
    HudParts::SetProgress(m_pBomb_ProgressBar, static_cast<float>(r) / static_cast<float>(k));
    // A remainder of 0 also occurs at counter 0, before any kill, so the caller must say that the
    // counter has just gone up before the bomb animation plays.
    if (r == 0 && countedUp) {
        HudParts::SetVisibleNow(m_pvic_Picture, false);
        m_BombAnim.Play(m_pPicBomb, HudParts::BOMB_ANIM_ROUNDS);
    }
}

void PairlinkUIImp::SetStageInfo(int stage)
{
    HudParts::SetText(m_pStageNumber_Label, std::to_string(stage));
}

void PairlinkUIImp::SetAnimState(bool playing)
{
    if (playing)
        HudParts::PlayFirstActor(m_pPicCountdown);
    else
        HudParts::StopFirstActor(m_pPicCountdown);
}

void PairlinkUIImp::EndGame(int)
{
    // The result-score flag is raised only in the game that finds the intro bit still clear, so
    // later games pass over both steps.
    if (!QuickHudTutorialBit(kQuickHudIntroBit)) {
        QuickHudSetBit(kQuickHudIntroSetting, kQuickHudIntroBit);
        if (TutorialManager::self != nullptr)
            TutorialManager::self->SetTutorialResultScoreBit(true);
    }
    HudParts::SetActive(m_pPause_Button, false);
    // ShowPause reads this: a menu closed after the end must not bring the pause button back.
    m_bGameEnded = true;
    HudParts::PlayShowAnim(m_pTimeOver_Picture);
    HudParts::SetVisibleNow(m_pBG_Picture, true);
}

void PairlinkUIImp::PressPause()
{
    // Behind an open tutorial panel the game has not started yet, so there is nothing to pause.
    // The button is disabled then anyway; this check covers direct calls.
    if (HudParts::IsVisible(m_pBompTutorial_Panel) || HudParts::IsVisible(m_pTimeover_Panel))
        return;
    ShowPause(true);
    HudParts::StopFirstActor(m_pPicCountdown);
}

void PairlinkUIImp::ShowPause(bool open)
{
    if (open) {
        OpenPauseMenu();
        return;
    }
    const float paused = ClosePauseMenu();
    const PairlinkModeConfig::DynamicGameplayData& data = PairlinkModeConfig::s_DynamicGameplayData;
    // The total of all pauses counts, and guests are exempt. With limits of 180 and 60 the
    // allowance is 120 seconds, so pauses of 50 and 70 end a registered player's game. The pause
    // button then stays off, as OpenPauseMenu left it.
    if (paused < data.timeLimitWithPauses - data.quickTimeLimit || QuickHudIsGuest()) {
        if (!m_bGameEnded)
            HudParts::SetActive(m_pPause_Button, true);
        if (m_pComponent != nullptr)
            m_pComponent->Resume();
        return;
    }
    // Paused too long: the game ends and is not resumed.
    EndPausedTooLong();
}

void PairlinkUIImp::Update(float dt)
{
    PairlinkHudPage::Update(dt);
    // The bomb animation's rounds advance only through this call; without it the sprite would stop
    // after the first round.
    m_BombAnim.Update();
}

void PairlinkUIImp::QuitGame()
{
    if (QuickHudIsGuest()) {
        // A guest's result is shown here, not sent.
        HudShell::Get().ShowResult(GameEntity());
        return;
    }
    if (TutorialManager::self != nullptr)
        TutorialManager::self->AnnounceNewItemsOnItemSelect();
    if (m_pComponent != nullptr)
        m_pComponent->QuitToResultScore();
    // Quitting also counts as having had the first game, but unlike EndGame it does not raise the
    // result-score flag.
    if (!QuickHudTutorialBit(kQuickHudIntroBit))
        QuickHudSetBit(kQuickHudIntroSetting, kQuickHudIntroBit);
}

void PairlinkUIImp::DismissTutorial()
{
    // The visible panel tells which tutorial is being dismissed. Only the bomb reminder stores its
    // bit here.
    if (HudParts::IsVisible(m_pBompTutorial_Panel)) {
        SetClickButton(false);
        HudParts::SetVisibleNow(m_pBompTutorial_Panel, false);
        HudParts::SetVisibleNow(m_pBGTutorial_Picture, false);
        QuickHudSetBit(kQuickHudBombSetting, kQuickHudBombBit);
    } else if (HudParts::IsVisible(m_pTimeover_Panel)) {
        SetClickButton(false);
        HudParts::SetVisibleNow(m_pTimeover_Panel, false);
        HudParts::SetVisibleNow(m_pBGTutorial_Picture, false);
    } else {
        // With no panel open the click is ignored; going on would replay the start animation, and
        // its end would start the game again.
        return;
    }
    PlayStart();
}

void PairlinkUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    PairlinkUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pPause_Button)
        PressPause();
    else if (sender == m_pResume_Button)
        ShowPause(false);
    else if (sender == m_prestart_Button) {
        if (m_pComponent != nullptr)
            m_pComponent->QuitToItemSelect();
    } else if (sender == m_pQuitGame_Button)
        QuitGame();
    else if (sender == m_pCancel_Button || sender == m_pOK_Button) {
        // Both buttons go straight to the result, without the guest and tutorial steps of
        // QuitGame.
        if (m_pComponent != nullptr)
            m_pComponent->QuitToResultScore();
    } else if (sender == m_pClick_Button)
        DismissTutorial();
}

void PairlinkUIImp::StartGame()
{
    HudParts::HideAnimated(m_pStart_Picture);
    HudParts::SetActive(m_pPause_Button, true);
    if (m_pComponent != nullptr)
        m_pComponent->StartGame();
}

void PairlinkUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    PairlinkUIDesign::OnEventAnimStop(args);
    NPGUIControl* sender = args.sender;
    const bool shown = args.fireEvent == HudParts::ANIM_SHOWN;
    // The null checks keep an event without a sender from matching a picture the layout lacks.
    // Such an event ends up with the component, while the endless page drops it.
    if (sender != nullptr && sender == m_pStart_Picture) {
        // Only the end of the show animation counts, because StartGame hides this same picture
        // with another animation.
        if (shown)
            StartGame();
    } else if (sender != nullptr && sender == m_pTimeOver_Picture) {
        if (shown && m_pComponent != nullptr) {
            m_pComponent->OnTimeOverAnmiFinish();
            HudParts::SetVisibleNow(m_pBG_Picture, false);
        }
    } else if (sender != nullptr && sender == m_pTimeplus_Picture) {
        if (shown && m_pComponent != nullptr)
            m_pComponent->OnScorePlusOverAnmiFinish();
    } else if (m_pComponent != nullptr) {
        m_pComponent->OnEventAnimStop(args);
    }
}

} // namespace Lumora
