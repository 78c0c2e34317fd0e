#include "InformationUI.h"

#include "Event.h"
#include "Game.h"
#include "InformationManager.h"
#include "LumoraLoader.h"
#include "PlayerData.h"
#include "v3oTimer.h"

namespace Lumora {

namespace {
constexpr int kInfoAppCategory = 10;
constexpr int kInfoEventResumed = 47;
constexpr int kInfoEventPausing = 48;
constexpr int kInfoAchievements = 3;
} // namespace

const Vezaz::RTTI InformationUI::sRTTI("InformationUI", &Vezaz::GUIComponent::sRTTI);
uint64_t InformationUI::ms_iPauseTime = 0;

void InformationUI::InitInformationUI(const std::string& playerId)
{
    (void)playerId;
    m_AchieveData.clear();
    for (int i = 0; i < kInfoAchievements; ++i)
        m_AchieveData.push_back(AchieveData{i});
}

void InformationUI::InitInformationUI(int page)
{
    (void)page;
}

int InformationUI::TakePauseSeconds(uint64_t now)
{
    if (ms_iPauseTime == 0)
        return -1;
    const uint64_t elapsed = now > ms_iPauseTime ? now - ms_iPauseTime : 0;
    ms_iPauseTime = 0;
    return static_cast<int>(static_cast<double>(elapsed) * 0.001);
}

void InformationUI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr || event->category != kInfoAppCategory)
        return;
    if (event->type == kInfoEventPausing)
        ms_iPauseTime = v3oTimerGetUST();
    else if (event->type == kInfoEventResumed)
        // The page's timers move on by these seconds once its behaviour
        // class takes them.
        (void)TakePauseSeconds(v3oTimerGetUST());
}

void InformationUI::Back(bool pop)
{
    InformationManager* stack = InformationManager::self;
    if (pop && stack != nullptr)
        stack->Pop();
    RemoveSelf();
    if (stack == nullptr || PlayerData::self == nullptr || Game::self == nullptr)
        return;
    if (stack->GetSize() == 1 && stack->Top() == PlayerData::self->GetPlayerID() &&
        stack->GetThiefStatus() == THIEF_LOOKING) {
        const std::string thief = stack->GetThiefID();
        Game::self->GetLoader().EnterInformation(thief);
        stack->SetThiefInfo(THIEF_LOOKED, std::string());
    }
}

} // namespace Lumora
