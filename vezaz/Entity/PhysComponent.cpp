/*
 * Registers a physics component with its manager at finalisation and unregisters it on detach, if
 * the manager exists.
 */
#include "PhysComponent.h"

#include "PhysManager.h"

namespace Vezaz {

const RTTI PhysComponent::sRTTI("PhysComponent", &Component::sRTTI);

void PhysComponent::OnFinalize()
{
    if (PhysManager::self != nullptr)
        PhysManager::self->Register(this);
}

void PhysComponent::OnDetached()
{
    if (PhysManager::self != nullptr)
        PhysManager::self->Unregister(this);
}

} // namespace Vezaz
