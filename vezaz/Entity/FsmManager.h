/*
 * Provides the singleton manager for state-machine components, passing its update on to
 * UpdateActive.
 */
#pragma once

#include "ComponentManager.h"
#include "FsmComponent.h"
#include "Singleton.h"

namespace Vezaz {

class FsmManager : public GroupCompManager<FsmComponent>, public Singleton<FsmManager>
{
public:
    void Update(float dt) override { UpdateActive(dt); }
};

} // namespace Vezaz
