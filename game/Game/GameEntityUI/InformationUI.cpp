/*
 * Prepares a player's card and runs its events and its way back. The achievement rows are rebuilt
 * at each opening by player id and given to the page after its own set-up. A pause event stores
 * the time in a static shared by the wrappers; the resume event takes it once and passes whole
 * seconds on.
 */
#include "InformationUI.h"

#include "Event.h"
#include "EventDefs.h"
#include "InformationManager.h"
#include "InformationUIImp.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ShellNavigation.h"
#include "v3oTimer.h"

namespace Lumora {

namespace {
constexpr int kInfoAchievements = 3;
} // namespace

const Vezaz::RTTI InformationUI::sRTTI("InformationUI", &Vezaz::GUIComponent::sRTTI);
uint64_t InformationUI::ms_iPauseTime = 0;

void InformationUI::InitInformationUI(const std::string& playerId)
{
    m_AchieveData.clear();
    for (int i = 0; i < kInfoAchievements; ++i)
        m_AchieveData.push_back(AchieveData{i});
    if (m_pPage != nullptr) {
        m_pPage->InitInformationUI(playerId);
        m_pPage->SetAchieveData(m_AchieveData);
    }
}

void InformationUI::InitInformationUI(int page)
{
    if (m_pPage != nullptr)
        m_pPage->InitInformationUI(page);
}

int InformationUI::TakePauseSeconds(uint64_t now)
{
    if (ms_iPauseTime == 0)
        return -1;
    // A clock that reads earlier than the stored pause gives 0 here, since the unsigned difference
    // would wrap to a huge number. A pause of 2999 ms gives 2 seconds.
    const uint64_t elapsed = now > ms_iPauseTime ? now - ms_iPauseTime : 0;
    ms_iPauseTime = 0;
    return static_cast<int>(static_cast<double>(elapsed) * 0.001);
}

void InformationUI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr)
        return;
    if (event->category == Vezaz::EVENT_CATEGORY_PAGE && event->type == EVENT_ACHIEVE_CELL) {
        event->Heard();
        if (event->data != nullptr && m_pPage != nullptr)
            m_pPage->OpenDetailAchievePanel(static_cast<const int*>(event->data));
        return;
    }
    if (event->category != Vezaz::EVENT_CATEGORY_ENTITY)
        return;
    if (event->type == Vezaz::EVENT_ENTITY_APP_PAUSED) {
        event->Heard();
        ms_iPauseTime = v3oTimerGetUST();
    } else if (event->type == Vezaz::EVENT_ENTITY_APP_RESUMED) {
        event->Heard();
        const int seconds = TakePauseSeconds(v3oTimerGetUST());
        if (seconds >= 0 && m_pPage != nullptr)
            m_pPage->UpdateTimer(seconds);
    }
}

void InformationUI::Back(bool pop)
{
    InformationManager* stack = InformationManager::self;
    if (pop && stack != nullptr)
        stack->Pop();
    RemoveSelf();
    if (stack == nullptr || PlayerData::self == nullptr || !ShellNavigation::Get().IsGameRunning())
        return;
    // Checked after the pop, so the one entry left must be the player's own card.
    if (stack->GetSize() == 1 && stack->Top() == PlayerData::self->GetPlayerID() &&
        stack->GetThiefStatus() == THIEF_LOOKING) {
        // The id is copied because SetThiefInfo below replaces the stored one with an empty
        // string. The status set there keeps a later Back from opening the same thief again.
        const std::string thief = stack->GetThiefID();
        ShellNavigation::Get().EnterInformation(thief);
        stack->SetThiefInfo(THIEF_LOOKED, std::string());
        if (PanelCenter::self != nullptr)
            if (auto* card = dynamic_cast<InformationUIImp*>(PanelCenter::self->GetPanel(PT_INFORMATION, true)))
                card->SetNextState(NEXT_STATE_THIEF);
    }
}

} // namespace Lumora
