/*
 * Drives the endless game's head-up page: it turns game values into bars, labels and animations,
 * and hands clicks and finished animations on to the game component. InitPairlinkUI resets the
 * controls and starts the opening picture; when its show animation ends, OnEventAnimStop enables
 * the pause button and has the component start the game. EndGame plays the picture for the
 * recorded end kind, and the end of that animation reports back to the component. Closing the
 * pause menu either resumes the component or ends the game, depending on the total time paused.
 */
#include "PairlinkUIEImp.h"

#include "ComboEffectManager.h"
#include "Entity.h"
#include "HudShell.h"
#include "GameData.h"
#include "ItemData.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "PairlinkEUI.h"
#include "PairlinkModeConfig.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "TutorialManager.h"

namespace Lumora {

// The base named here is the layout class, because the page template between the two declares no
// RTTI of its own.
NP_IMPLEMENT_RTTI(PairlinkUIEImp, PairlinkUIEDesign)

namespace {

// The item whose first value replaces the bomb threshold.
constexpr int kEndlessHudThresholdItem = 5;
// The fever hint shows for the first two fevers: bits and their settings.
constexpr int kEndlessHudFeverBit1 = 18;
constexpr int kEndlessHudFeverSetting1 = 25;
constexpr int kEndlessHudFeverBit2 = 19;
constexpr int kEndlessHudFeverSetting2 = 26;

} // namespace

NPGUIWindow* PairlinkUIEImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_ENDLESS_GAME, &PairlinkUIEImp::Create);
}

NPOwned<NPGUIWindow> PairlinkUIEImp::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIEImp());
}

// The threshold is copied once, so later changes to the shared data do not reach this page; the
// fever count is read anew on each call. InitPairlinkUI may replace the threshold with an item's
// value.
PairlinkUIEImp::PairlinkUIEImp() : m_iBombThreshold(PairlinkModeConfig::s_DynamicGameplayData.magnetComboStep) {}

int PairlinkUIEImp::GetFeverCount()
{
    return HudParts::AtLeastOne(PairlinkModeConfig::s_DynamicGameplayData.feverKills);
}

void PairlinkUIEImp::OnLoadChildren(NPGUIEventArgs& args)
{
    PairlinkUIEDesign::OnLoadChildren(args);
    HudParts::SetVisibleNow(m_pTimeOver_Picture, false);
    HudParts::SetVisibleNow(m_pGameOver_Picture, false);
    HudParts::SetVisibleNow(m_pTimeplus_Picture, false);
}

void PairlinkUIEImp::InitPairlinkUI()
{
    if (ItemData::self != nullptr && ItemData::self->IsItemInUse(kEndlessHudThresholdItem)) {
        const std::vector<int32_t>& values = ItemData::self->GetItemValues(kEndlessHudThresholdItem);
        // An item in use but without values leaves the threshold as it was. A first value below 1
        // is stored as it is and counted as 1 by GetBombThreshold.
        if (!values.empty())
            m_iBombThreshold = values.front();
    }
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboInvisible();
    // The casts give the list one element type; the controls have different classes, and the loop
    // could not deduce a type from them.
    for (NPGUIControl* shown : {static_cast<NPGUIControl*>(m_pCountdownTime_Panel), static_cast<NPGUIControl*>(m_pScore_Label),
                                static_cast<NPGUIControl*>(m_pBomb_Panel), static_cast<NPGUIControl*>(m_pPause_Button)})
        HudParts::SetVisibleNow(shown, true);
    for (NPGUIControl* hidden :
         {static_cast<NPGUIControl*>(m_pPauseMenu_Panel), static_cast<NPGUIControl*>(m_pStart_Picture),
          static_cast<NPGUIControl*>(m_pTimeOver_Picture), static_cast<NPGUIControl*>(m_pGameOver_Picture),
          static_cast<NPGUIControl*>(m_pTimeplus_Picture), static_cast<NPGUIControl*>(m_pvic_Picture)})
        HudParts::SetVisibleNow(hidden, false);
    HudParts::StopFirstActor(m_pPicCountdown);
    StartCount();
}

void PairlinkUIEImp::StartCount()
{
    PlayStartSound();
    // The game waits for this animation: its end is what leads OnEventAnimStop to call StartGame
    // on the component.
    HudParts::PlayShowAnim(m_pStart_Picture);
    HudParts::SlideInFromAbove(m_pCountdownTime_Panel);
    HudParts::SlideInFromAbove(m_pNPGUIPanel);
    HudParts::PostAnimMessage(m_pPause_Panel, true);
    // InitPairlinkUI made the button visible, but it stays disabled until the start picture has
    // finished, so no pause can come before the game starts.
    HudParts::SetActive(m_pPause_Button, false);
    HudShell::Get().PlayMusic(GameEntity());
}

void PairlinkUIEImp::InitBombPanel()
{
    HudParts::SetProgress(m_pBomb_ProgressBar, 0.0f);
    HudParts::SetVisibleNow(m_pvic_Picture, false);
}

void PairlinkUIEImp::SetBombPanel(int counter)
{
    const int t = GetBombThreshold();
    // The threshold is at least 1, so the remainder is defined. With threshold 10, counter 23
    // gives 3: the marker appears and the bar shows 0.3. Counter 30 gives 0: the bar empties and
    // the marker goes.
    const int r = counter % t;
    if (r > HudParts::MARKER_FROM) {
        HudParts::SetVisibleNow(m_pvic_Picture, true);
        HudParts::PlaceMarker(m_pvic_Picture, m_pBomb_ProgressBar, r, t);
    }
    HudParts::SetProgress(m_pBomb_ProgressBar, static_cast<float>(r) / static_cast<float>(t));
    // Remainders 1 and 2 keep the marker as it is.
    if (r == 0)
        HudParts::SetVisibleNow(m_pvic_Picture, false);
}

void PairlinkUIEImp::InitFeverPanel()
{
    HudParts::SetProgress(m_pFever_ProgressBar, 0.0f);
}

void PairlinkUIEImp::SetFeverPro(int kills)
{
    // Both counts are converted first, since integer division would turn 6 kills of 12 into 0
    // instead of 0.5.
    HudParts::SetProgress(m_pFever_ProgressBar, static_cast<float>(kills) / static_cast<float>(GetFeverCount()));
}

void PairlinkUIEImp::SetFeverProWithFloat(float progress)
{
    HudParts::SetProgress(m_pFever_ProgressBar, progress);
}

void PairlinkUIEImp::SetFeverCond(bool ready)
{
    // The two fever panels take turns: whichever value comes in, one is shown and the other
    // hidden.
    HudParts::SetVisibleNow(m_pFever_Panel, !ready);
    HudParts::SetVisibleNow(m_pFever1_Panel, ready);
    for (NPGUIControl* picture : {static_cast<NPGUIControl*>(m_pFeverEffect1_Picture), static_cast<NPGUIControl*>(m_pFever1_Picture)}) {
        if (picture == nullptr)
            continue;
        if (ready)
            picture->SetShowAnimPlay();
        else
            picture->SetHideAnimPlay();
    }
}

void PairlinkUIEImp::SetFeverState(bool normal)
{
    HudParts::SetActive(m_pPause_Button, normal);
    if (normal) {
        HudParts::PostAnimMessage(m_pPause_Panel, true);
        HudParts::SetVisibleNow(m_pTutorialfever_Picture, false);
        return;
    }
    HudParts::PostAnimMessage(m_pPause_Panel, false);
    TutorialManager* tutorial = TutorialManager::self;
    if (tutorial == nullptr)
        return;
    int setting = 0;
    int bit = 0;
    // At most one hint is chosen per call. While bit 18 is clear it is used with setting 25; once
    // it is set, bit 19 follows with setting 26; with both set no hint appears.
    if (!tutorial->GetTutorialSingleBit(kEndlessHudFeverBit1)) {
        setting = kEndlessHudFeverSetting1;
        bit = kEndlessHudFeverBit1;
    } else if (!tutorial->GetTutorialSingleBit(kEndlessHudFeverBit2)) {
        setting = kEndlessHudFeverSetting2;
        bit = kEndlessHudFeverBit2;
    } else {
        return;
    }
    HudParts::PlayShowAnim(m_pTutorialfever_Picture);
    // The hint accepts no hits, so it cannot take the player's touches while it is on screen.
    if (m_pTutorialfever_Picture != nullptr)
        m_pTutorialfever_Picture->m_bAcceptHits = false;
    tutorial->SetBitToServer(setting, bit, true);
}

void PairlinkUIEImp::EndGame(int)
{
    const int kind = GameData::self != nullptr ? GameData::self->GetEndlessValue() : 0;
    // The end kind comes from the game data, not from the argument. Any other kind plays no
    // picture, so no finish call to the component follows from here.
    if (kind == END_BOARD_FULL || kind == END_TIME_OVER) {
        HudParts::PlayShowAnim(kind == END_BOARD_FULL ? m_pGameOver_Picture : m_pTimeOver_Picture);
        HudParts::SetVisibleNow(m_pBG_Picture, true);
    }
    // Cleared once it has been read, so that a later end without a recorded kind does not play
    // this picture again.
    if (GameData::self != nullptr)
        GameData::self->SetEndlessValue(0);
    HudParts::SetActive(m_pPause_Button, false);
}

void PairlinkUIEImp::PressPause()
{
    ShowPause(true);
    // Keeps the hurry animation from running on behind the menu. SetCountDown starts it again at
    // its next call with 5 seconds or less.
    HudParts::StopFirstActor(m_pPicCountdown);
}

void PairlinkUIEImp::ShowPause(bool open)
{
    if (open) {
        OpenPauseMenu();
        return;
    }
    const float paused = ClosePauseMenu();
    HudParts::SetActive(m_pPause_Button, true);
    const PairlinkModeConfig::DynamicGameplayData& data = PairlinkModeConfig::s_DynamicGameplayData;
    // The allowance covers all pauses of the game together. With limits of 300 and 60 it is 240
    // seconds: pauses of 100 and 139 resume the game, while 100 and 140 end it.
    if (paused < data.timeLimitWithPauses - data.endlessTimeLimit) {
        if (m_pComponent != nullptr)
            m_pComponent->Resume();
        return;
    }
    // Paused too long, guests included.
    EndPausedTooLong();
}

void PairlinkUIEImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    PairlinkUIEDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    // A control the layout lacks is a null pointer too, so a null sender would match it in the
    // comparisons below.
    if (sender == nullptr)
        return;
    if (sender == m_pPause_Button)
        PressPause();
    else if (sender == m_pResume_Button)
        ShowPause(false);
    else if (sender == m_prestart_Button) {
        if (m_pComponent != nullptr)
            m_pComponent->QuitToItemSelect();
    } else if (sender == m_pQuitGame_Button) {
        if (TutorialManager::self != nullptr)
            TutorialManager::self->AnnounceNewItemsOnItemSelect();
        if (m_pComponent != nullptr)
            m_pComponent->QuitToResultScore();
    } else if (sender == m_pCancel_Button || sender == m_pOK_Button) {
        if (m_pComponent != nullptr)
            m_pComponent->QuitToResultScore();
    }
}

void PairlinkUIEImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    PairlinkUIEDesign::OnEventAnimStop(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    const bool shown = args.fireEvent == HudParts::ANIM_SHOWN;
    const bool own = sender == m_pStart_Picture || sender == m_pTimeOver_Picture || sender == m_pGameOver_Picture ||
                     sender == m_pTimeplus_Picture;
    // Animations of other controls go to the component whatever their event is; the filter for
    // finished show animations applies to the page's own four pictures.
    if (!own) {
        if (m_pComponent != nullptr)
            m_pComponent->OnEventAnimStop(args);
        return;
    }
    // The start picture is later hidden with an animation as well, and the end of that one must
    // not start the game a second time.
    if (!shown)
        return;
    if (sender == m_pStart_Picture) {
        HudParts::HideAnimated(m_pStart_Picture);
        HudParts::SetActive(m_pPause_Button, true);
        if (m_pComponent != nullptr)
            m_pComponent->StartGame();
    } else if (sender == m_pTimeOver_Picture || sender == m_pGameOver_Picture) {
        if (m_pComponent != nullptr) {
            if (sender == m_pTimeOver_Picture)
                m_pComponent->OnTimeOverAnmiFinish();
            else
                m_pComponent->OnGameOverAnmiFinish();
        }
        HudParts::SetVisibleNow(m_pBG_Picture, false);
    } else if (m_pComponent != nullptr) {
        // Of the page's own pictures only the time-plus one is left here, so the sender needs no
        // further test.
        m_pComponent->OnScorePlusOverAnmiFinish();
    }
}

} // namespace Lumora
