/*
 * Keeps a text log of what the game asks of its head-up and carries the steps after a game between
 * the pages and the rules. EndGame and ShowResultScore start a step; its end comes back as an
 * event, sent by a timer or by a page calling one of the Quit or OK methods, and SendToRules hands
 * it to the owning entity's rules component. The timers point at the component, so its destructor
 * removes them.
 */
#include "PairlinkHeadUp.h"

#include <cstdio>

#include "AIComponent.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "PairlinkUILevelUpImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "PanelCenter.h"
#include "SoundManager.h"
#include "TimerManager.h"

namespace Lumora {

const Vezaz::RTTI PairlinkUIBase::sRTTI("PairlinkUIBase", &GameUIComponent::sRTTI);
const Vezaz::RTTI PairlinkUI::sRTTI("PairlinkUI", &PairlinkUIBase::sRTTI);
const Vezaz::RTTI PairlinkEUI::sRTTI("PairlinkEUI", &PairlinkUIBase::sRTTI);

namespace {

// Hides the result page (another post-game page covers it), gets the page
// of the type, binds the component, fills it and brings it forward. False
// when the page cannot be made.
template <class Page, class Fill>
bool OpenPostGamePage(int type, PairlinkUIBase* component, Fill fill)
{
    if (PanelCenter::self == nullptr)
        return false;
    // The result page is looked up without creating it, since a page that does not exist needs no
    // hiding. When it is itself the page to open, it is left alone.
    if (type != PT_RESULT_SCORE)
        if (NPGUIWindow* result = PanelCenter::self->GetPanel(PT_RESULT_SCORE, false))
            result->SetVisible(false);
    // The cast also gives null for a page of another class held under this type, so that counts as
    // a failed opening too.
    auto* page = dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, true));
    if (page == nullptr)
        return false;
    // The component is bound first so that fill can rely on it.
    page->SetComponent(component);
    fill(*page);
    page->SetVisible(true);
    page->BringToFront();
    return true;
}

std::string Number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 60.0f gives "60" and 0.5f gives
    // "0.5".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

} // namespace

PairlinkUIBase::~PairlinkUIBase()
{
    // A pending page event would call into a freed component.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
}

void PairlinkUIBase::Record(const char* name, const std::string& arguments)
{
    calls.push_back(arguments.empty() ? std::string(name) : std::string(name) + " " + arguments);
}

bool PairlinkUIBase::Called(const std::string& name) const
{
    // The name must be followed by the end or a space, so "SetScore" matches "SetScore 10" but not
    // "SetScoreVisible 1". A call shorter than the name already fails the compare, which keeps the
    // index in range.
    for (const std::string& call : calls)
        if (call.compare(0, name.size(), name) == 0 && (call.size() == name.size() || call[name.size()] == ' '))
            return true;
    return false;
}

void PairlinkUIBase::InitCountDown(float total, float left)
{
    Record("InitCountDown", Number(total) + " " + Number(left));
}

void PairlinkUIBase::SetCountDown(float left)
{
    Record("SetCountDown", Number(left));
}

void PairlinkUIBase::GetTimeLabelPos(int* x, int* y) const
{
    if (x != nullptr)
        *x = 0;
    if (y != nullptr)
        *y = 0;
}

void PairlinkUIBase::EndGame(int score)
{
    Record("EndGame", std::to_string(score));
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(TIME_OVER_SECONDS, this, &PairlinkUIBase::TimeOverEnded);
}

void PairlinkUIBase::ShowResultScore()
{
    Record("ShowResultScore");
    if (OpenPostGamePage<PairlinkUIResultScoreImp>(PT_RESULT_SCORE, this, [](PairlinkUIResultScoreImp& page) {
            page.RefreshUI();
            page.ShowAchieveUI();
        }))
        return;
    // Without a page nobody can call QuitResultScore, so the timer sends the same
    // EVENT_RESULT_LEFT and the rules still move on.
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(RESULT_PAGE_SECONDS, this, &PairlinkUIBase::ResultLeft);
}

void PairlinkUIBase::ShowLevelUp()
{
    Record("ShowLevelUp");
    OpenPostGamePage<PairlinkUILevelUpImp>(PT_LEVEL_UP, this, [](PairlinkUILevelUpImp& page) {
        page.Reset();
        page.UpdateUI();
    });
}

void PairlinkUIBase::QuitResultScore()
{
    Record("QuitResultScore");
    // Sounds stop before the event goes out, so effects the rules start in answer are not cut off.
    if (SoundManager::self != nullptr)
        SoundManager::self->StopAllSoundEffect();
    SendToRules(EVENT_RESULT_LEFT);
}

void PairlinkUIBase::QuitToItemSelect()
{
    Record("QuitToItemSelect");
    SendToRules(EVENT_TO_ITEM_SELECT);
}

void PairlinkUIBase::ResultOK()
{
    Record("ResultOK");
    SendToRules(EVENT_RESULT_OK);
}

void PairlinkUIBase::SendToRules(int type)
{
    if (owner == nullptr)
        return;
    Vezaz::Component* rules = owner->GetComponent(Vezaz::AIComponent::FAMILY);
    if (rules == nullptr)
        return;
    // The event lives on the stack and is handled within this call, so the rules must not keep its
    // pointer.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
    rules->OnEvent(&event);
}

void PairlinkUI::SetQuickBombPanel(int count, bool flag)
{
    Record("SetQuickBombPanel", std::to_string(count) + (flag ? " 1" : " 0"));
}

void PairlinkEUI::SetFeverProWithFloat(float value)
{
    Record("SetFeverProWithFloat", Number(value));
}

} // namespace Lumora
