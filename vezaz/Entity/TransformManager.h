/*
 * Gathers the transform components that register on finalize and hands the frame time to
 * UpdateActive.
 */
#pragma once

#include "ComponentManager.h"
#include "Singleton.h"
#include "TransformComponent.h"

namespace Vezaz {

class TransformManager : public ComponentManager<TransformComponent>, public Singleton<TransformManager>
{
public:
    void Update(float dt) override { UpdateActive(dt); }
};

} // namespace Vezaz
