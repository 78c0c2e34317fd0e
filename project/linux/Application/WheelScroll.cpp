#include "WheelScroll.h"

#include <algorithm>

#include "NPGUIDesktop.h"
#include "NPGUIScrollable.h"
#include "NPVector2.h"

namespace {
// One wheel step moves the content by about two lines of text; the glide
// takes a few frames, as a short drag does.
constexpr int kWheelStepPixels = 60;
constexpr int kWheelGlideFrames = 6;
} // namespace

NPGUIScrollable* ScrollUnderPoint(int x, int y, int notches)
{
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop == nullptr || notches == 0)
        return nullptr;
    const NPVector2 point(static_cast<float>(x), static_cast<float>(y));
    for (NPGUIControl* c = desktop->GetControlAtPosition(point); c != nullptr; c = c->GetParent()) {
        auto* scroller = dynamic_cast<NPGUIScrollable*>(c);
        if (scroller == nullptr || !scroller->m_bVScroll || scroller->GetVScrollMax() <= 0)
            continue;
        const int max = scroller->GetVScrollMax();
        const int now = static_cast<int>(scroller->GetVScrollValue());
        const int target = std::clamp(now - notches * kWheelStepPixels, 0, max);
        if (target == now)
            continue; // at its end: an enclosing list may still move
        scroller->SetVScrollValueAnim(target, kWheelGlideFrames, 0, max);
        return scroller;
    }
    return nullptr;
}
