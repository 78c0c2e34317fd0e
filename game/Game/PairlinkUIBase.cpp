/*
 * Carries the player's actions to the rules and puts up the pages that follow a game. Page actions
 * become game events, sent either to the rules component on the same entity or through the AI
 * manager. The post-game pages share one opening routine, which binds them to this component
 * through a PairlinkUILink. Those links are kept in m_Links, so whichever side goes first can
 * clear the other's pointer. Share answers travel the opposite way, from the platform's event to
 * the result page.
 */
#include "PairlinkUIBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "AIComponent.h"
#include "AIManager.h"
#include "ComboEffectManager.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "GameSocketService.h"
#include "HudShell.h"
#include "KestrelPlatformObserver.h"
#include "NPGUIWindow.h"
#include "PairlinkUILevelUpImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "PairlinkUIShowScoreImp.h"
#include "PanelCenter.h"
#include "RankChangeUIImp.h"
#include "PlayerData.h"
#include "ResultMessages.h"
#include "SoundManager.h"
#include "TimerManager.h"

namespace Lumora {

const Vezaz::RTTI PairlinkUIBase::sRTTI("PairlinkUIBase", &GameUIComponent::sRTTI);

PairlinkUIBase::~PairlinkUIBase()
{
    // A pending page event would call into a freed component.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    // In a destructor this virtual call runs the base version, because the derived part is already
    // gone; an override in a mode class is not reached.
    ReleaseComboEffect();
    // The pages bound to it may outlive it by a frame or more.
    for (PairlinkUILink* link : m_Links)
        link->m_pComponent = nullptr;
    m_Links.clear();
}

// Keeps both sides in step: the link leaves the old component's list before it joins the new one,
// so it stands in at most one list, and once. Passing null just unbinds, which is how the link's
// destructor uses it.
void PairlinkUILink::Set(PairlinkUIBase* component)
{
    if (component == m_pComponent)
        return;
    if (m_pComponent != nullptr) {
        std::vector<PairlinkUILink*>& links = m_pComponent->m_Links;
        // Without this the old component's destructor would later write through the address of a
        // link that has moved on or been destroyed.
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    m_pComponent = component;
    if (component != nullptr)
        component->m_Links.push_back(this);
}

void PairlinkUIBase::OnEvent(Vezaz::Event* event)
{
    if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_ENTITY &&
        (event->type == EVENT_SHARE_SUCCEEDED || event->type == EVENT_SHARE_FAILED)) {
        event->Heard();
        // Handled before the base call below, which still receives the same event.
        OnShareResult(*event);
    }
    GameUIComponent::OnEvent(event);
}

// The platform's share answers go to the result page this component
// opened; a failure whose app is missing or too old also says so.
void PairlinkUIBase::OnShareResult(const Vezaz::Event& event)
{
    if (PanelCenter::self == nullptr)
        return;
    auto* page = dynamic_cast<PairlinkUIResultScoreImp*>(PanelCenter::self->GetPanel(PT_RESULT_SCORE, false));
    // A result page bound to another component belongs to a different game, so the answer is
    // dropped instead of being shown there.
    if (page == nullptr || page->GetComponent() != this)
        return;
    if (event.type == EVENT_SHARE_SUCCEEDED) {
        page->SetClientShareResult(true);
        return;
    }
    page->SetClientShareResult(false);
    // The data is read as a ShareRet for failures alone; a success has returned above. It may be
    // null, in which case the failure is shown without the invite error.
    const auto* ret = static_cast<const ShareRet*>(event.data);
    if (ret != nullptr && (ret->flag == SHARE_ERROR_NO_APP || ret->flag == SHARE_ERROR_NOT_SENT))
        page->ShowInviteError();
}

void PairlinkUIBase::OnFinalize()
{
    GameUIComponent::OnFinalize();
}

namespace {

// Hides the result page (another post-game page covers it), gets the page
// of the type, binds the component, fills it and brings it forward. Null
// when the page cannot be made.
template <class Page, class Fill>
Page* OpenPostGamePage(int type, PairlinkUIBase* component, Fill fill)
{
    if (PanelCenter::self == nullptr)
        return nullptr;
    // The result page must not hide itself when it is the page being opened.
    if (type != PT_RESULT_SCORE)
        if (NPGUIWindow* result = PanelCenter::self->GetPanel(PT_RESULT_SCORE, false))
            result->SetVisible(false);
    auto* page = dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, true));
    if (page == nullptr)
        return nullptr;
    // The order matters to the callbacks: the page has its component before fill runs, and its
    // contents are set before it becomes visible.
    page->SetComponent(component);
    fill(*page);
    page->SetVisible(true);
    page->BringToFront();
    return page;
}

} // namespace

void PairlinkUIBase::ShowResultScore()
{
    if (auto* page = OpenPostGamePage<PairlinkUIResultScoreImp>(PT_RESULT_SCORE, this,
                                                                 [](PairlinkUIResultScoreImp& shown) { shown.RefreshUI(); })) {
        // The achievement banner's page comes over the result page.
        page->ShowAchieveUI();
        return;
    }
    // Without a page (no GUI): the player leaves the result at once.
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(RESULT_PAGE_SECONDS, this, &PairlinkUIBase::QuitResultScore);
}

void PairlinkUIBase::ShowLevelUp()
{
    OpenPostGamePage<PairlinkUILevelUpImp>(PT_LEVEL_UP, this, [](PairlinkUILevelUpImp& page) {
        // Reset comes before the refresh so that a page kept from an earlier game starts afresh.
        page.Reset();
        page.UpdateUI();
    });
}

void PairlinkUIBase::ShowRankChange()
{
    OpenPostGamePage<RankChangeUIImp>(PT_RANK_CHANGE, this, [](RankChangeUIImp& page) {
        page.Reset();
        page.RefreshUI();
    });
}

void PairlinkUIBase::ShowShowScore()
{
    OpenPostGamePage<PairlinkUIShowScoreImp>(PT_SHOW_SCORE, this,
                                             [](PairlinkUIShowScoreImp& page) { page.RefreshUI(); });
}

void PairlinkUIBase::InitComboEffect(NPGUIControl* page, NPGUIControl* score)
{
    // This component is the key of the layout: ReleaseComboEffect hands back the same pointer to
    // give it up.
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->GainLayout(this, owner, page, score);
}

void PairlinkUIBase::ReleaseComboEffect()
{
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->LostLayout(this);
}

void PairlinkUIBase::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->OnEventAnimStop(args);
}

void PairlinkUIBase::StartGame()
{
    // The local game starts first and does not wait for the server. Without player data the player
    // counts as no guest, so the request is still sent.
    SendToRules(EVENT_START_GAME);
    if (PlayerData::self == nullptr || !PlayerData::self->IsGuest())
        SendStartGameReq();
}

void PairlinkUIBase::SendStartGameReq()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    // The reply and a failure are ignored, so no slot waits for them.
    CSProto::StartGameReq request{};
    // The message is passed as raw bytes with its size, so the layout of StartGameReq is what goes
    // to the service.
    service->SendCrsMsg(CMD_START_GAME_REQ, reinterpret_cast<unsigned char*>(&request), sizeof(request), nullptr,
                        nullptr);
}

void PairlinkUIBase::QuitResultScore()
{
    // Sounds stop here and again inside SendToAllRules; the second call finds nothing new to stop.
    if (SoundManager::self != nullptr)
        SoundManager::self->StopAllSoundEffect();
    SendToAllRules(EVENT_RESULT_LEFT);
}

void PairlinkUIBase::ResultOK()
{
    if (owner != nullptr)
        SendToRules(EVENT_RESULT_CONFIRMED);
}

void PairlinkUIBase::SendToRules(int type)
{
    // Looks the rules up by component family at each call, so no pointer to them is held that
    // could go stale.
    Vezaz::Component* rules = owner != nullptr ? owner->GetComponent(Vezaz::AIComponent::FAMILY) : nullptr;
    if (rules == nullptr)
        return;
    // The event lives on this stack frame and is gone when the call returns, so a receiver must
    // not keep its address.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
    rules->OnEvent(&event);
}

void PairlinkUIBase::SendToAllRules(int type)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->StopAllSoundEffect();
    if (Vezaz::AIManager::self == nullptr)
        return;
    // Reaches rules on other entities too, unlike SendToRules, and therefore needs no owner.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
    Vezaz::AIManager::self->OnEvent(&event);
}

bool PairlinkUIBase::ShouldPressPause() const
{
    return HudShell::Get().IsPlaying(owner);
}

void PairlinkUIBase::HideItemSelectPage()
{
    if (PanelCenter::self == nullptr)
        return;
    // Asked for with false, unlike the pages opened above; a null answer means there is nothing to
    // hide.
    if (NPGUIWindow* page = PanelCenter::self->GetPanel(PT_ITEM_SELECT, false))
        page->Hide(true);
}

} // namespace Lumora
