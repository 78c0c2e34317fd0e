#pragma once

#include <map>
#include <memory>
#include <string>

#include "EventListener.h"

namespace Vezaz {

class Component;

enum EntityState
{
    ENTITY_STATE_CONSTRUCTED = 0,
    ENTITY_STATE_LOADING = 1,
    ENTITY_STATE_ACTIVE = 3,
    ENTITY_STATE_DEAD = 4,
};

// An object of the game world or a screen: an id, a name and at most one
// component per family, which it owns. Other code finds a sibling component
// by looking its family name up in `components`.
class Entity : public EventListener
{
public:
    Entity(unsigned int id, const std::string& name, const std::string& templateName);
    // Releases the components that are still attached.
    ~Entity() override;

    // Passes category-10 events to every component in family order while
    // the propagate flag stays set; a dead entity receives nothing.
    void OnEvent(Event* event) override;
    virtual void OnDestroy();

    // Stores the component under its family. A component already stored
    // under that family is detached and deleted.
    void AddComponent(std::unique_ptr<Component> component);
    // Returns the family's component, or null.
    Component* GetComponent(const std::string& family) const;

    void Load(bool);
    void Finalize();
    // Every component sees OnDetached, then all are detached and deleted.
    void Release();
    void OnAllComponentsAttached();

    bool IsActive() const { return state == ENTITY_STATE_ACTIVE; }
    bool IsDead() const { return state == ENTITY_STATE_DEAD; }

    // Ordered by family name, which fixes the order of every walk.
    std::map<std::string, std::unique_ptr<Component>> components;
    int state = ENTITY_STATE_CONSTRUCTED;
    std::string name;
    std::string templateName;
    unsigned int id;
};

} // namespace Vezaz
