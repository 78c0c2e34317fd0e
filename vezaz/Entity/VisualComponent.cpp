/*
 * Registers a visual component with its manager on finalize and unregisters it on detach, skipping
 * either while no manager exists.
 */
#include "VisualComponent.h"

#include "VisualManager.h"

namespace Vezaz {

const RTTI VisualComponent::sRTTI("VisualComponent", &Component::sRTTI);

void VisualComponent::OnFinalize()
{
    if (VisualManager::self != nullptr)
        VisualManager::self->Register(this);
}

void VisualComponent::OnDetached()
{
    if (VisualManager::self != nullptr)
        VisualManager::self->Unregister(this);
}

} // namespace Vezaz
