#pragma once

#include "AIComponent.h"
#include "ComponentManager.h"
#include "Singleton.h"

namespace Vezaz {

class AIManager : public ComponentManager<AIComponent>, public Singleton<AIManager>
{
public:
    // Every AI component receives the frame's elapsed seconds.
    void Update(float dt) override
    {
        m_fElapsed += dt;
        UpdateActive(m_fElapsed);
        m_fElapsed = 0.0f;
    }

private:
    float m_fElapsed = 0.0f;
};

} // namespace Vezaz
