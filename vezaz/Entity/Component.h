#pragma once

#include <memory>

#include "EventListener.h"
#include "RTTI.h"

class TiXmlElement;

namespace Vezaz {

class Entity;

// One facet of an entity, cloned from a prototype registered under its type
// record's name and configured from its template element. An entity holds at
// most one component per family and owns it. Life of a clone: Attach,
// OnCreate, OnAttached, OnFinalize (registers with its manager), optionally
// OnDestroy (entity marked dead), OnDetached (unregisters), Detach, delete.
class Component : public EventListener
{
public:
    static const RTTI sRTTI;

    ~Component() override = default;
    void OnEvent(Event*) override {}
    virtual const RTTI* GetRTTI() const { return &sRTTI; }
    // A new component of the same class in its default state.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Reads the settings of the template's Component element (may be null).
    virtual void OnCreate(const TiXmlElement*) {}
    virtual bool OnUpdateData(const TiXmlElement*) { return true; }
    virtual void OnAttached() {}
    virtual void OnFinalize() {}
    virtual void OnDetached() {}
    virtual void OnDestroy() {}
    virtual void OnUpdate(float) {}
    virtual const char* GetFamily() const = 0;

    void Attach(Entity* entity) { owner = entity; }
    void Detach(Entity*) { owner = nullptr; }
    Entity* GetOwner() const { return owner; }

    Entity* owner = nullptr;
};

} // namespace Vezaz
