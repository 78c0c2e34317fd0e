/*
 * Registers a GUI component with its manager at finalisation and unregisters it on detach, if the
 * manager exists.
 */
#include "GUIComponent.h"

#include "GUIManager.h"

namespace Vezaz {

const RTTI GUIComponent::sRTTI("GUIComponent", &Component::sRTTI);

void GUIComponent::OnFinalize()
{
    if (GUIManager::self != nullptr)
        GUIManager::self->Register(this);
}

void GUIComponent::OnDetached()
{
    if (GUIManager::self != nullptr)
        GUIManager::self->Unregister(this);
}

} // namespace Vezaz
