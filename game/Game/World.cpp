/*
 * Empties the stage by resetting the entities first and deleting the pages after them, passing
 * over whichever manager does not exist.
 */
#include "World.h"

#include "EntityManager.h"
#include "PanelCenter.h"

namespace Lumora {

void World::Reset()
{
    if (Vezaz::EntityManager::self != nullptr)
        Vezaz::EntityManager::self->Reset();
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelAll();
}

} // namespace Lumora
