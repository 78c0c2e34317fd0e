#pragma once

#include <map>
#include <string>

#include "Component.h"
#include "Debug.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventListener.h"

namespace Vezaz {

// Keeps one family's components by owner id (not owned), updates them in
// the family's phase and broadcasts events to them. Walks are keyed, so a
// handler that creates an entity (and registers its components) or releases
// one never invalidates them.
template <class T>
class ComponentManager : public Updater, public EventListener
{
public:
    using ComponentMap = std::map<unsigned int, T*>;

    ~ComponentManager() override = default;

    void OnEvent(Event* event) override
    {
        if (event == nullptr)
            return;
        unsigned int key = 0;
        for (auto it = components.begin(); it != components.end(); it = components.upper_bound(key)) {
            if (!event->propagate)
                break;
            key = it->first;
            DispatchEventToComponent(it->second, event);
        }
    }

    // Category 10 goes to the owning entity (and so to all its components);
    // any other category to the component itself unless its entity is dead.
    void DispatchEventToComponent(T* component, Event* event)
    {
        Entity* owner = component->GetOwner();
        if (event->category == EVENT_CATEGORY_ENTITY) {
            if (owner != nullptr)
                owner->OnEvent(event);
        } else if (owner == nullptr || !owner->IsDead()) {
            component->OnEvent(event);
        }
    }

    void Register(T* component)
    {
        if (component->GetOwner() != nullptr)
            components[component->GetOwner()->id] = component;
    }

    // Erases the owner's entry only while it is this component.
    void Unregister(T* component)
    {
        if (component->GetOwner() == nullptr)
            return;
        auto found = components.find(component->GetOwner()->id);
        if (found != components.end() && found->second == component)
            components.erase(found);
    }

    // OnUpdate on every component of an active entity, in id order.
    void UpdateActive(float dt)
    {
        unsigned int key = 0;
        for (auto it = components.begin(); it != components.end(); it = components.upper_bound(key)) {
            key = it->first;
            Entity* owner = it->second->GetOwner();
            if (owner != nullptr && owner->IsActive())
                it->second->OnUpdate(dt);
        }
    }

    ComponentMap components;
    std::string family = T::FAMILY;
};

// A component manager that also groups the family's components by concrete
// class (keyed by the identity of the type record's name), so one class can
// be walked apart from the rest of the family.
template <class T>
class GroupCompManager : public ComponentManager<T>
{
public:
    void AddComponent(T* component)
    {
        if (component == nullptr || component->GetOwner() == nullptr)
            return;
        this->Register(component);
        groups[component->GetRTTI()->GetName()][component->GetOwner()->id] = component;
    }

    void RemoveComponent(T* component)
    {
        if (component == nullptr || component->GetOwner() == nullptr)
            return;
        auto group = groups.find(component->GetRTTI()->GetName());
        if (group == groups.end()) {
            Debug::Assert(false, "Group Component not exist.");
        } else {
            group->second.erase(component->GetOwner()->id);
            if (group->second.empty())
                groups.erase(group);
        }
        this->Unregister(component);
    }

    std::map<const char*, typename ComponentManager<T>::ComponentMap> groups;
};

} // namespace Vezaz
