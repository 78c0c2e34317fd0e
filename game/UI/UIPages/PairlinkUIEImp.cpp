#include "PairlinkUIEImp.h"

#include "ComboEffectManager.h"
#include "Entity.h"
#include "Game.h"
#include "GameData.h"
#include "ItemData.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "PairlinkAI.h"
#include "PairlinkEUI.h"
#include "PairlinkModeConfig.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "TutorialManager.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(PairlinkUIEImp, PairlinkUIEDesign)

namespace {

// The item whose first value replaces the bomb threshold.
constexpr int kEndlessHudThresholdItem = 5;
// The fever hint shows for the first two fevers: bits and their settings.
constexpr int kEndlessHudFeverBit1 = 18;
constexpr int kEndlessHudFeverSetting1 = 25;
constexpr int kEndlessHudFeverBit2 = 19;
constexpr int kEndlessHudFeverSetting2 = 26;
constexpr int kEndlessHudQuitPausedTooLong = 2;

PairlinkAI* EndlessHudRules(PairlinkEUI* component)
{
    if (component == nullptr || component->GetOwner() == nullptr)
        return nullptr;
    return dynamic_cast<PairlinkAI*>(component->GetOwner()->GetComponent(Vezaz::AIComponent::FAMILY));
}

} // namespace

NPGUIWindow* PairlinkUIEImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_ENDLESS_GAME, &PairlinkUIEImp::Create);
}

NPOwned<NPGUIWindow> PairlinkUIEImp::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIEImp());
}

PairlinkUIEImp::PairlinkUIEImp() : m_iBombThreshold(PairlinkModeConfig::s_DynamicGameplayData.magnetComboStep) {}

PairlinkUIEImp::~PairlinkUIEImp()
{
    if (m_pComponent != nullptr)
        m_pComponent->ReleaseUIImp();
}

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

void PairlinkUIEImp::SetComponent(PairlinkEUI* component)
{
    m_pComponent = component;
    if (component != nullptr)
        component->InitComboEffect(this, m_pScore_Label);
}

void PairlinkUIEImp::InitPairlinkUI()
{
    if (ItemData::self != nullptr && ItemData::self->IsItemInUse(kEndlessHudThresholdItem)) {
        const std::vector<int32_t>& values = ItemData::self->GetItemValues(kEndlessHudThresholdItem);
        if (!values.empty())
            m_iBombThreshold = values.front();
    }
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboInvisible();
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
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(m_pComponent != nullptr ? m_pComponent->GetOwner() : nullptr,
                                            HudParts::START_SOUND, false);
    HudParts::PlayShowAnim(m_pStart_Picture);
    HudParts::SlideInFromAbove(m_pCountdownTime_Panel);
    HudParts::SlideInFromAbove(m_pNPGUIPanel);
    HudParts::PostAnimMessage(m_pPause_Panel, true);
    HudParts::SetActive(m_pPause_Button, false);
    if (PairlinkAI* rules = EndlessHudRules(m_pComponent))
        rules->SetPlayBGM();
}

void PairlinkUIEImp::InitCountDown(float current, float total)
{
    m_fStageTime = total;
    HudParts::SetProgress(m_pCountdown_ProgressBar, current / HudParts::AtLeastOne(m_fStageTime));
    HudParts::SetText(m_pCountPB_Label, HudParts::SecondsText(current));
}

void PairlinkUIEImp::SetCountDown(float seconds)
{
    if (seconds <= HudParts::HURRY_SECONDS)
        HudParts::PlayFirstActor(m_pPicCountdown);
    HudParts::SetProgress(m_pCountdown_ProgressBar, seconds / HudParts::AtLeastOne(m_fStageTime));
    HudParts::SetText(m_pCountPB_Label, HudParts::SecondsText(seconds));
    if (seconds < HudParts::LAST_SECOND)
        HudParts::SetActive(m_pPause_Button, false);
}

void PairlinkUIEImp::InitBombPanel()
{
    HudParts::SetProgress(m_pBomb_ProgressBar, 0.0f);
    HudParts::SetVisibleNow(m_pvic_Picture, false);
}

void PairlinkUIEImp::SetBombPanel(int counter)
{
    const int t = GetBombThreshold();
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
    HudParts::SetProgress(m_pFever_ProgressBar, static_cast<float>(kills) / static_cast<float>(GetFeverCount()));
}

void PairlinkUIEImp::SetFeverProWithFloat(float progress)
{
    HudParts::SetProgress(m_pFever_ProgressBar, progress);
}

void PairlinkUIEImp::SetFeverCond(bool ready)
{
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
    if (m_pTutorialfever_Picture != nullptr)
        m_pTutorialfever_Picture->m_bAcceptHits = false;
    tutorial->SetBitToServer(setting, bit, true);
}

void PairlinkUIEImp::SetScore(int score)
{
    HudParts::SetText(m_pScore_Label, std::to_string(score));
}

void PairlinkUIEImp::SetScoreVisible(bool visible)
{
    HudParts::SetVisibleNow(m_pScore_Label, visible);
}

void PairlinkUIEImp::SetScorePlus()
{
    HudParts::PlayShowAnim(m_pTimeplus_Picture);
}

void PairlinkUIEImp::ShowTimeAddEffect()
{
    HudParts::PlayShowAnim(m_pCountPB_Label);
}

void PairlinkUIEImp::ShowStarScoreEffect()
{
    if (!HudParts::IsVisible(m_pScore_Label))
        return;
    m_pScore_Label->SetHideAnimPlay();
    m_pScore_Label->SetShowAnimPlay();
}

void PairlinkUIEImp::EndGame(int)
{
    const int kind = GameData::self != nullptr ? GameData::self->GetEndlessValue() : 0;
    if (kind == END_BOARD_FULL || kind == END_TIME_OVER) {
        HudParts::PlayShowAnim(kind == END_BOARD_FULL ? m_pGameOver_Picture : m_pTimeOver_Picture);
        HudParts::SetVisibleNow(m_pBG_Picture, true);
    }
    if (GameData::self != nullptr)
        GameData::self->SetEndlessValue(0);
    HudParts::SetActive(m_pPause_Button, false);
}

void PairlinkUIEImp::PressPause()
{
    ShowPause(true);
    HudParts::StopFirstActor(m_pPicCountdown);
}

void PairlinkUIEImp::ShowPause(bool open)
{
    if (open) {
        if (Game::self != nullptr)
            Game::self->SetGamePauseMenu(true);
        HudParts::PlayShowAnim(m_pPauseMenu_Panel);
        HudParts::SetActive(m_pPause_Button, false);
        m_PauseClock.Start();
        if (m_pComponent != nullptr)
            m_pComponent->Pause();
        return;
    }
    if (Game::self != nullptr)
        Game::self->SetGamePauseMenu(false);
    HudParts::HideAnimated(m_pPauseMenu_Panel);
    HudParts::SetActive(m_pPause_Button, true);
    m_PauseClock.Stop();
    const PairlinkModeConfig::DynamicGameplayData& data = PairlinkModeConfig::s_DynamicGameplayData;
    if (m_PauseClock.TotalSeconds() < data.timeLimitWithPauses - data.endlessTimeLimit) {
        if (m_pComponent != nullptr)
            m_pComponent->Resume();
        return;
    }
    // Paused too long, guests included.
    if (PairlinkAI* rules = EndlessHudRules(m_pComponent)) {
        rules->SetQuitGameMode(kEndlessHudQuitPausedTooLong);
        rules->RequestResult();
        rules->ShowTooLongPauseMessage();
    }
}

NPVector2 PairlinkUIEImp::GetTimeLabelPos()
{
    return m_pCountPB_Label != nullptr ? m_pCountPB_Label->GetRenderRealPTAbs() : NPVector2(0.0f, 0.0f);
}

void PairlinkUIEImp::Update(float dt)
{
    PairlinkUIEDesign::Update(dt);
    if (m_pCoin_Label != nullptr && PlayerData::self != nullptr)
        HudParts::SetText(m_pCoin_Label, std::to_string(PlayerData::self->GetDisplayTotalHeartNumber()));
}

void PairlinkUIEImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    PairlinkUIEDesign::OnEventButtonClick(args);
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
    } else if (sender == m_pQuitGame_Button) {
        if (ItemData::self != nullptr) {
            ItemData::self->UpdateUnlockItems();
            if (!ItemData::self->GetUnlockItems().empty() && TutorialManager::self != nullptr)
                TutorialManager::self->SetTutorialItemSelectBit(true);
        }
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
    if (!own) {
        if (m_pComponent != nullptr)
            m_pComponent->OnEventAnimStop(args);
        return;
    }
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
        m_pComponent->OnScorePlusOverAnmiFinish();
    }
}

} // namespace Lumora
