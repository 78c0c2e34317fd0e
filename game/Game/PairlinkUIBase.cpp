#include "PairlinkUIBase.h"

#include <cstdint>
#include <cstring>

#include "AIManager.h"
#include "ComboEffectManager.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "Game.h"
#include "GameSocketService.h"
#include "NPGUIWindow.h"
#include "PairlinkAI.h"
#include "PanelCenter.h"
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
    ReleaseComboEffect();
}

void PairlinkUIBase::OnEvent(Vezaz::Event* event)
{
    // The share results belong to the result page, which another page
    // brings; until then they are only passed on.
    GameUIComponent::OnEvent(event);
}

void PairlinkUIBase::OnFinalize()
{
    GameUIComponent::OnFinalize();
}

void PairlinkUIBase::ShowResultScore()
{
    // Until the result page lands: the player leaves it at once.
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(RESULT_PAGE_SECONDS, this, &PairlinkUIBase::QuitResultScore);
}

void PairlinkUIBase::InitComboEffect(NPGUIControl* page, NPGUIControl* score)
{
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
    service->SendCrsMsg(CMD_START_GAME_REQ, reinterpret_cast<unsigned char*>(&request), sizeof(request), nullptr,
                        nullptr);
}

void PairlinkUIBase::ResultOK()
{
    if (owner != nullptr)
        SendToRules(EVENT_RESULT_OK);
}

void PairlinkUIBase::SendToRules(int type)
{
    if (owner == nullptr)
        return;
    auto* rules = dynamic_cast<PairlinkAI*>(owner->GetComponent(Vezaz::AIComponent::FAMILY));
    if (rules == nullptr)
        return;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
    rules->OnEvent(&event);
}

void PairlinkUIBase::SendToAllRules(int type)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->StopAllSoundEffect();
    if (Vezaz::AIManager::self == nullptr)
        return;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
    Vezaz::AIManager::self->OnEvent(&event);
}

bool PairlinkUIBase::ShouldPressPause() const
{
    if (Game::self == nullptr || Game::self->GetPauseLevel() != 0 || owner == nullptr)
        return false;
    auto* rules = dynamic_cast<GameAIComponent*>(owner->GetComponent(Vezaz::AIComponent::FAMILY));
    return rules != nullptr && rules->CanUpdate();
}

void PairlinkUIBase::HideItemSelectPage()
{
    if (PanelCenter::self == nullptr)
        return;
    if (NPGUIWindow* page = PanelCenter::self->GetPanel(PT_ITEM_SELECT, false))
        page->Hide(true);
}

} // namespace Lumora
