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

    // Only the reference (file, id, fire event, draw frame); the placement
    // of the base is neither written nor read. LoadBin is false on a short
    // stream and then leaves the actor unchanged.
    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    void SaveBin(NPStream& stream) override;
    bool LoadBin(NPStream& stream) override;

    uint32_t m_uFireEvent = NPGUIEvent::Show;
    // Whether the control keeps drawing its back frames while this plays.
    bool m_bDrawFrame = true;
};
