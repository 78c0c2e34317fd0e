/*
 * Joins the state-machine manager when the entity is finalised and leaves it on detach; without a
 * manager, nothing happens.
 */
#include "FsmComponent.h"

#include "FsmManager.h"

namespace Vezaz {

const RTTI FsmComponent::sRTTI("FsmComponent", &Component::sRTTI);

void FsmComponent::OnFinalize()
{
    if (FsmManager::self != nullptr)
        FsmManager::self->AddComponent(this);
}

void FsmComponent::OnDetached()
{
    if (FsmManager::self != nullptr)
        FsmManager::self->RemoveComponent(this);
}

} // namespace Vezaz
