#pragma once

#include <cstdint>

#include "NPBase.h"

class NPGUIControl;

// A structural change posted to the desktop and carried out at the end of
// its update. The desktop forgets the control of every message when that
// control is destroyed first, so `control` is null or alive; a focus
// message posted for no control takes the focus away.
struct NPGUIMsg : public NPBase
{
    enum Type : uint32_t
    {
        kDelete = 0,
        kFocus = 1,
        kCatch = 2,
        kShow = 9,
        kHide = 10,
        kShowAnim = 11,
        kHideAnim = 12,
        kDeadAnim = 13,
        // A message whose control was destroyed before it ran: skipped.
        kForgotten = 0xFFFFFFFFu,
    };

    NPGUIControl* control = nullptr; // not owned
    uint32_t type = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;

    NPGUIMsg() = default;
    NPGUIMsg(NPGUIControl* c, uint32_t t) : control(c), type(t) {}
};
