/*
 * Runs the level-up page from the moment a component is attached until the player closes it.
 * UpdateUI fills the labels from the player's data and the last game's score record, then starts a
 * timer whose callback plays a spark and books the next one. Closing stops that chain, confirms
 * the result through the component and resets the page. Background animation gets its updates and
 * animation ends passed on from here.
 */
#include "PairlinkUILevelUpImp.h"

#include "GameData.h"
#include "GameScoreView.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "PairlinkUIBase.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "PostGameSparks.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "TimerManager.h"
#include "UIBackgroundAnime.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(PairlinkUILevelUpImp, PairlinkUILevelUpDesign)

namespace {
// Controls come from the layout and may be null, so the helpers here skip a missing one.
void LevelUpShow(NPGUIControl* control, bool show)
{
    if (control != nullptr)
        control->SetVisible(show);
}

void LevelUpPlayShow(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetShowAnimPlay();
}
} // namespace

NPGUIWindow* PairlinkUILevelUpImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_LEVEL_UP, &PairlinkUILevelUpImp::Create);
}

NPOwned<NPGUIWindow> PairlinkUILevelUpImp::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUILevelUpImp());
}

PairlinkUILevelUpImp::PairlinkUILevelUpImp() = default;

// A pending timer holds a pointer to this page, so it has to go before the object does.
PairlinkUILevelUpImp::~PairlinkUILevelUpImp()
{
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
}

void PairlinkUILevelUpImp::OnLoadChildren(NPGUIEventArgs& args)
{
    PairlinkUILevelUpDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_EventMap = {{m_pClose_Button, &PairlinkUILevelUpImp::OnTouchCloseBtn}};
}

void PairlinkUILevelUpImp::SetComponent(PairlinkUIBase* component)
{
    // The sound plays even with a null component, just without an owning entity.
    m_pComponent = component;
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(component != nullptr ? component->GetOwner() : nullptr, SOUND_LEVEL_UP,
                                            false);
}

void PairlinkUILevelUpImp::Reset()
{
    LevelUpShow(m_pLevelUp_Panel, true);
    LevelUpPlayShow(m_pBottoms_Panel);
    LevelUpPlayShow(m_pBonusCoin_Panel);
    LevelUpPlayShow(m_pBonus_Panel);
    LevelUpPlayShow(m_pBonusCoin_Panel1);
    LevelUpPlayShow(m_pdec3_Picture);
}

void PairlinkUILevelUpImp::UpdateUI()
{
    const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
    if (m_pLv_Label != nullptr) {
        m_pLv_Label->SetTextA(std::to_string(level));
        m_pLv_Label->SetVisible(true);
    }
    // Integer division rounds the bonus down: level 7 shows 3%, level 1 shows 0%.
    if (m_pScoreBonus_Label != nullptr)
        m_pScoreBonus_Label->SetTextA(std::to_string(level / 2) + "%");

    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    const int diamonds = record.LevelUpDiamonds();
    // The coin bonus and the diamond reward exclude each other: 0 diamonds shows the coin panel, 1
    // or more the diamond panel with its count.
    LevelUpShow(m_pBonusCoin_Panel, diamonds < 1);
    LevelUpShow(m_pBonus_Panel, diamonds >= 1);
    if (diamonds >= 1 && m_pDiamond_Label != nullptr)
        m_pDiamond_Label->SetTextA(CountText(diamonds));

    // Old timers go first, so a second UpdateUI doesn't start another spark chain beside the
    // running one.
    if (TimerManager::self != nullptr) {
        TimerManager::self->RemoveTimerForObject(this);
        TimerManager::self->ScheduleNewTimer(PARTICLE_SECONDS, this, &PairlinkUILevelUpImp::PlayParticle);
    }
}

void PairlinkUILevelUpImp::PlayParticle()
{
    ++m_iParticles;
    PlayPostGameSpark(m_pdec3_Picture, 120, 210);
    // Books the next pass itself, so the sparks go on until RemoveTimerForObject is called for
    // this page.
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(PARTICLE_SECONDS, this, &PairlinkUILevelUpImp::PlayParticle);
}

void PairlinkUILevelUpImp::Update(float dt)
{
    PairlinkUILevelUpDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void PairlinkUILevelUpImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
}

void PairlinkUILevelUpImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    PairlinkUILevelUpDesign::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void PairlinkUILevelUpImp::OnTouchCloseBtn()
{
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    // Reset still touches the page's controls after ResultOK returns, so the page must outlive
    // that call.
    if (m_pComponent != nullptr)
        m_pComponent->ResultOK();
    Reset();
}

} // namespace Lumora
