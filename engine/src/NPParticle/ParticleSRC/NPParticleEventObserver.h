#pragma once

struct NPCommonParticle;
class NPParticleCommonSRC;

// A caller's hook on every live particle at every step; the engine defines
// none of its own.
class NPParticleEventObserver
{
public:
    virtual ~NPParticleEventObserver() = default;
    virtual bool IsTriggered(NPCommonParticle* particle, NPParticleCommonSRC* source) = 0;
    virtual void OnTriggered(NPCommonParticle* particle, NPParticleCommonSRC* source) = 0;
};
