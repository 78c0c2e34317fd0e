#pragma once

#include <cstdint>

#include "NPBase.h"
#include "NPVector2.h"

class NPGUIControl;
class NPGUIActorRef;

// The record every GUI event carries. Mouse events use the two points. The
// events that carried an object or an id in the screen point's slots on the
// phone carry them here in typed fields instead: focus and capture changes
// the other control (previous or new), fire animations the actor and its
// fire event, the show and hide key animations only the fire event.
struct NPGUIEventArgs : public NPBase
{
    NPGUIControl* sender = nullptr; // not owned
    uint32_t param1 = 0;
    uint32_t param2 = 0;
    NPVector2 screenPoint;          // absolute pixels
    NPVector2 localPoint;           // pixels relative to the receiving control
    NPGUIControl* other = nullptr;  // not owned
    NPGUIActorRef* actor = nullptr; // not owned
    uint32_t fireEvent = 0;

    NPGUIEventArgs() = default;
    explicit NPGUIEventArgs(NPGUIControl* s) : sender(s) {}
};
