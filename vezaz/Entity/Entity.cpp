/*
 * Carries one entity from building to release. Components are stored and attached while it is
 * being built, finalised together once it is complete, and on release told to leave their managers
 * before they are detached and deleted. The state field links these steps: OnDetached is owed once
 * Finalize has run, and a dead entity no longer passes events on.
 */
#include "Entity.h"

#include "Component.h"
#include "Debug.h"
#include "Event.h"
#include "EventDefs.h"

namespace Vezaz {

Entity::Entity(unsigned int id, const std::string& name, const std::string& templateName)
    : name(name), templateName(templateName), id(id)
{}

Entity::~Entity()
{
    // RemoveDeadEntities releases an entity before erasing it; this second call then walks an
    // empty map.
    Release();
}

void Entity::OnEvent(Event* event)
{
    if (event == nullptr || IsDead() || event->category != EVENT_CATEGORY_ENTITY)
        return;
    // Death is tested on entry, not per component: if a handler marks this entity dead, the
    // remaining components still get the event.
    for (auto& entry : components) {
        if (!event->propagate)
            break;
        entry.second->OnEvent(event);
    }
}

void Entity::OnDestroy()
{
    for (auto& entry : components)
        entry.second->OnDestroy();
}

void Entity::AddComponent(std::unique_ptr<Component> component)
{
    if (!component)
        return;
    const std::string family = component->GetFamily();
    auto found = components.find(family);
    if (found != components.end()) {
        Debug::Assert(false, "You should not add 2 components with same family.");
        // The replaced component registered with its manager once the entity
        // was finalised; it must leave the manager before it is deleted.
        std::unique_ptr<Component> replaced = std::move(found->second);
        if (state == ENTITY_STATE_ACTIVE || state == ENTITY_STATE_DEAD)
            replaced->OnDetached();
        replaced->Detach(this);
        found->second = std::move(component);
        found->second->Attach(this);
        return;
    }
    component->Attach(this);
    components.emplace(family, std::move(component));
}

Component* Entity::GetComponent(const std::string& family) const
{
    auto found = components.find(family);
    return found == components.end() ? nullptr : found->second.get();
}

void Entity::Load(bool)
{
    state = ENTITY_STATE_LOADING;
}

void Entity::Finalize()
{
    for (auto& entry : components)
        entry.second->OnFinalize();
    // Set after the walk, so IsActive is still false while components run OnFinalize.
    state = ENTITY_STATE_ACTIVE;
}

void Entity::Release()
{
    // Only finalised components registered anywhere.
    if (state == ENTITY_STATE_ACTIVE || state == ENTITY_STATE_DEAD) {
        // A separate walk before the first Detach, so siblings can still be looked up during
        // OnDetached.
        for (auto& entry : components)
            entry.second->OnDetached();
    }
    for (auto& entry : components)
        entry.second->Detach(this);
    components.clear();
}

void Entity::OnAllComponentsAttached()
{
    for (auto& entry : components)
        entry.second->OnAttached();
}

} // namespace Vezaz
