/*
 * Switches the enabled flag on entity events and keeps the component listed in the AI manager
 * between OnFinalize and OnDetached.
 */
#include "AIComponent.h"

#include "AIManager.h"
#include "Event.h"
#include "EventDefs.h"

namespace Vezaz {

const RTTI AIComponent::sRTTI("AIComponent", &Component::sRTTI);

void AIComponent::OnEvent(Event* event)
{
    if (event == nullptr || event->category != EVENT_CATEGORY_ENTITY)
        return;
    if (event->type == EVENT_ENTITY_ENABLE_AI)
        enabled = true;
    else if (event->type == EVENT_ENTITY_DISABLE_AI)
        enabled = false;
}

// The owner must be attached already: Register files components by owner id and ignores one
// without an owner.
void AIComponent::OnFinalize()
{
    if (AIManager::self != nullptr)
        AIManager::self->Register(this);
}

// Must run before Detach clears the owner, or Unregister can't find the entry.
void AIComponent::OnDetached()
{
    if (AIManager::self != nullptr)
        AIManager::self->Unregister(this);
}

} // namespace Vezaz
