/*
 * Sets the component's run-time type under GUIComponent and closes the page before releasing its
 * textures.
 */
#include "AboutUI.h"

#include "TextureManager.h"

namespace Lumora {

const Vezaz::RTTI AboutUI::sRTTI("AboutUI", &Vezaz::GUIComponent::sRTTI);

void AboutUI::RemoveSelf()
{
    PageWrapper::RemoveSelf();
    if (TextureManager::self != nullptr)
        TextureManager::self->RemoveAbout();
}

} // namespace Lumora
