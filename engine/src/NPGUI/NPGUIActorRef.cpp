#include "NPGUIActorRef.h"

NP_IMPLEMENT_RTTI(NPGUIActorRef, NP2DSActorRef)

NPGUIActorRef::NPGUIActorRef() : NP2DSActorRef(nullptr) {}

NPGUIActorRef::NPGUIActorRef(uint32_t actorFile, uint32_t actorId, uint32_t fireEvent, bool drawFrame)
    : NP2DSActorRef(actorFile, actorId, nullptr), m_uFireEvent(fireEvent), m_bDrawFrame(drawFrame)
{}
