/*
 * Carries the control moves, countdown text, marker placement and pause timing shared by the
 * head-up pages. Show and hide calls act on the control at once, while PostAnimMessage leaves its
 * request on the desktop's message queue. Sprite helpers work on the first entry of a control's
 * animation list, and RepeatedActor builds its rounds on them. RepeatedActor and PauseClock keep
 * state between calls; the free functions keep none.
 */
#include "PairlinkHudParts.h"

#include <cmath>

#include "NPGUIActorRef.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIMsg.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "TimeWraper.h"

namespace Lumora {
namespace HudParts {

int AtLeastOne(int value)
{
    return value < 1 ? 1 : value;
}

float AtLeastOne(float value)
{
    return value < 1.0f ? 1.0f : value;
}

std::string SecondsText(float seconds)
{
    const float whole = std::floor(seconds);
    int value = static_cast<int>(whole);
    // The countdown reaches 0 only when no time is left; -0.5 floors to -1 and is raised to 0.
    if (seconds > whole)
        ++value;
    return std::to_string(value);
}

void SetProgress(NPGUIProgressBar* bar, float progress)
{
    if (bar != nullptr)
        bar->SetProgress(progress);
}

void SetText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetTextA(text);
}

void SetVisibleNow(NPGUIControl* control, bool visible)
{
    if (control == nullptr)
        return;
    if (visible)
        control->Show(false);
    else
        control->Hide(false);
}

void SetActive(NPGUIControl* control, bool active)
{
    if (control != nullptr)
        control->SetEnable(active);
}

void HideAnimated(NPGUIControl* control)
{
    if (control != nullptr)
        control->Hide(true);
}

void PlayShowAnim(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetShowAnimPlay();
}

bool IsVisible(const NPGUIControl* control)
{
    return control != nullptr && control->m_bVisible;
}

namespace {

NPGUIActorRef* HudFirstActor(const NPGUIControl* control)
{
    if (control == nullptr || control->GetFireAnimList().empty())
        return nullptr;
    return control->GetFireAnimList().front().get();
}

} // namespace

bool PlayFirstActor(NPGUIControl* control)
{
    NPGUIActorRef* actor = HudFirstActor(control);
    if (actor == nullptr)
        return false;
    actor->Reset();
    actor->m_bPlaying = true;
    return true;
}

void RepeatedActor::Play(NPGUIControl* control, int rounds)
{
    m_pControl = control;
    // The count includes the round started here, so 10 rounds leave nine for Update to start. A
    // control without a sprite gets 0, which keeps Update idle.
    m_iLeft = PlayFirstActor(control) ? rounds : 0;
}

void RepeatedActor::Update()
{
    NPGUIActorRef* actor = HudFirstActor(m_pControl);
    if (actor == nullptr || m_iLeft <= 0)
        return;
    // A sprite that was stopped from outside also counts as a finished round, so StopFirstActor
    // alone does not end the series.
    if (actor->m_bPlaying && !actor->WasPlayOver())
        return;
    // One round has run out.
    if (--m_iLeft > 0)
        PlayFirstActor(m_pControl);
}

void StopFirstActor(NPGUIControl* control)
{
    if (NPGUIActorRef* actor = HudFirstActor(control))
        actor->m_bPlaying = false;
}

bool IsFirstActorPlaying(const NPGUIControl* control)
{
    const NPGUIActorRef* actor = HudFirstActor(control);
    return actor != nullptr && actor->m_bPlaying;
}

void PostAnimMessage(NPGUIControl* control, bool show)
{
    if (control != nullptr && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(control, show ? NPGUIMsg::kShowAnim : NPGUIMsg::kHideAnim));
}

void SlideInFromAbove(NPGUIControl* control)
{
    if (control == nullptr)
        return;
    control->SetRenderRealY(-control->m_RenderSZ.ToReal(control->m_bAcceptSZLS).y);
    PostAnimMessage(control, true);
}

void PlaceMarker(NPGUIPicture* marker, NPGUIProgressBar* bar, int r, int k)
{
    if (marker == nullptr || bar == nullptr)
        return;
    const float left = bar->m_RenderPT.ToReal(bar->m_bAcceptPTLS).x;
    const float width = bar->m_RenderSZ.ToReal(bar->m_bAcceptSZLS).x;
    const float own = marker->m_RenderSZ.ToReal(marker->m_bAcceptSZLS).x;
    // Half the marker's width is taken off to centre it on the point. With r 5, k 10, a bar at x
    // 10 that is 220 wide and a marker 20 wide: 0.5 * 200 - 10 = 90.
    marker->SetRenderRealX(static_cast<float>(r) / static_cast<float>(k) * (width - 2.0f * left) - own / 2.0f);
}

PauseClock::PauseClock()
    : m_clock([] {
          uint64_t ms = 0;
          TimeWraper::GetCurSystemTime(ms);
          return ms;
      })
{
}

// Adds the span since the latest Start, so each Stop needs its own Start; a second Stop would
// count the same span again. Pauses of 3000 and 2000 ms total 5000.
void PauseClock::Stop()
{
    m_uEnd = m_clock();
    // A clock set back does not shorten the total.
    if (m_uEnd > m_uStart)
        m_uTotal += m_uEnd - m_uStart;
}

} // namespace HudParts
} // namespace Lumora
