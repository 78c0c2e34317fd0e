/*
 * Provides the singleton manager for physics components, passing its update on to UpdateActive.
 */
#pragma once

#include "ComponentManager.h"
#include "PhysComponent.h"
#include "Singleton.h"

namespace Vezaz {

class PhysManager : public ComponentManager<PhysComponent>, public Singleton<PhysManager>
{
public:
    void Update(float dt) override { UpdateActive(dt); }
};

} // namespace Vezaz
