#pragma once

#include <cstdint>

#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUITouchProc.h"

// A finger down and up at the centre of the control, through the GUI's touch
// path: the desktop finds the control under the finger, as for a player.
// The desktop is laid out first so that the control's place is current.
inline void TapThroughTouch(NPGUIControl* control, int32_t finger = 5)
{
    if (control == nullptr || NPGUIDesktop::sInstance == nullptr || NPGUITouchProc::sInstance == nullptr)
        return;
    NPGUIDesktop::sInstance->Update(0.0f);
    const NPRect r = control->GetRenderRealRTAbs();
    const int32_t x = (r.left + r.right) / 2;
    const int32_t y = (r.top + r.bottom) / 2;
    NPGUITouchProc::sInstance->OnTouchDown(finger, x, y, 0, 0);
    NPGUITouchProc::sInstance->OnTouchRise(finger, x, y, 0, 0);
}
