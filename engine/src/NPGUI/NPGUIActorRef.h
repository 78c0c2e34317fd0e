#pragma once

#include <cstdint>

#include "NP2DSActorRef.h"
#include "NPGUIEvent.h"

// An animated sprite actor a control owns and plays when it raises the
// actor's fire event.
class NPGUIActorRef : public NP2DSActorRef
{
    NP_DECLARE_RTTI
public:
    NPGUIActorRef();
    NPGUIActorRef(uint32_t actorFile, uint32_t actorId, uint32_t fireEvent, bool drawFrame);

    uint32_t m_uFireEvent = NPGUIEvent::Show;
    // Whether the control keeps drawing its back frames while this plays.
    bool m_bDrawFrame = true;
};
