/*
 * Keeps an entity's local and world placement in step and announces each applied change to its
 * owner. Settings go into local first; OnFinalize then registers the component, links it to its
 * parent by id and announces the placement. Later changes pass through SetTransform, which drops
 * equal values, to UpdateTransform, which recomputes world and sends the event. Linking and
 * unlinking rewrite local from the stored world values, so world has to be current before either
 * is done.
 */
#include "TransformComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <tinyxml.h>

#include "Debug.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "TransformManager.h"

namespace Vezaz {

const RTTI TransformComponent::sRTTI("TransformComponent", &Component::sRTTI);

namespace {

const char* TransformChildText(const TiXmlElement* element, const char* key)
{
    const TiXmlElement* child = element->FirstChildElement(key);
    // An element without text also gives null, so the callers treat it like a missing setting.
    return child != nullptr ? child->GetText() : nullptr;
}

// A zero scale of the parent cannot be divided out; the child's world scale
// is then taken as its local scale on that axis.
float DivideScale(float world, float parentWorld)
{
    return parentWorld == 0.0f ? world : world / parentWorld;
}

} // namespace

void TransformComponent::ReadSettings(const TiXmlElement* element, bool withParent)
{
    if (element == nullptr)
        return;
    if (const char* text = TransformChildText(element, "Position")) {
        float x = local.position.x;
        float y = local.position.y;
        // One number is enough: with (3, 4) stored, "7" gives (7, 4).
        if (std::sscanf(text, "%f,%f", &x, &y) >= 1)
            local.position = Vec2D<float>(x, y);
    }
    if (const char* text = TransformChildText(element, "Rotation")) {
        float r = 0.0f;
        if (std::sscanf(text, "%f", &r) == 1)
            local.rotation = r;
    }
    if (const char* text = TransformChildText(element, "Scale")) {
        float x = 1.0f;
        float y = 1.0f;
        // The result is not checked because the defaults stand in for whatever is not read: "2"
        // gives (2, 1).
        std::sscanf(text, "%f,%f", &x, &y);
        local.scale = Vec2D<float>(x, y);
    }
    // The parent id is taken only on creation; a data update leaves the link alone.
    if (withParent) {
        if (const char* text = TransformChildText(element, "Parent")) {
            unsigned int id = 0;
            if (std::sscanf(text, "%u", &id) == 1)
                parentId = id;
        }
    }
}

void TransformComponent::OnCreate(const TiXmlElement* element)
{
    ReadSettings(element, true);
}

bool TransformComponent::OnUpdateData(const TiXmlElement* element)
{
    // ReadSettings writes straight into local, so the old value is put back before SetTransform.
    // Otherwise the comparison there would find no difference and nothing would be recomputed or
    // announced.
    Transform previous = local;
    ReadSettings(element, false);
    Transform wanted = local;
    local = previous;
    SetTransform(wanted);
    return true;
}

void TransformComponent::ComputeWorldTransform()
{
    if (parent == nullptr) {
        world = local;
        return;
    }
    const Transform& p = parent->world;
    world.position = Vec2D<float>(p.position.x + local.position.x, p.position.y + local.position.y);
    world.rotation = p.rotation + local.rotation;
    world.scale = Vec2D<float>(p.scale.x * local.scale.x, p.scale.y * local.scale.y);
}

void TransformComponent::UpdateTransform(const Transform& t)
{
    const Transform oldLocal = local;
    const Transform oldWorld = world;
    // The argument may be this component's own world, as RemoveChild passes it, so it must be
    // copied before ComputeWorldTransform overwrites world.
    local = t;
    ComputeWorldTransform();
    // Without an owner the new values still hold; only the event is left out.
    if (owner == nullptr)
        return;
    TransformChangeData change(oldLocal, local, oldWorld, world);
    Event event(EVENT_CATEGORY_ENTITY, EVENT_ENTITY_TRANSFORM_CHANGED, &change);
    owner->OnEvent(&event);
}

void TransformComponent::SetTransform(const Transform& t)
{
    if (t != local)
        UpdateTransform(t);
}

void TransformComponent::SetPosition(const Vec2D<float>& position)
{
    Transform t = local;
    t.position = position;
    SetTransform(t);
}

void TransformComponent::AddChild(TransformComponent* child)
{
    if (child == nullptr || child == this)
        return;
    if (child == parent) {
        Debug::Assert(false, "You can not add your parent as your child.");
        return;
    }
    // Linking the same child twice would list it twice in children.
    if (child->parent == this)
        return;
    // A cycle would make world transforms depend on themselves.
    for (TransformComponent* up = parent; up != nullptr; up = up->parent) {
        if (up == child) {
            Debug::Assert(false, "You can not add your parent as your child.");
            return;
        }
    }
    if (child->parent != nullptr)
        child->parent->RemoveChild(child);
    child->parent = this;
    children.push_back(child);

    // Depth is only ever raised here: under a parent at 2.5, a child at 0 moves to 3.5 and
    // announces 3, while a child at 7 stays.
    if (child->depth < depth + 1.0f) {
        child->depth = depth + 1.0f;
        if (child->owner != nullptr) {
            float announced = std::trunc(child->depth);
            Event event(EVENT_CATEGORY_ENTITY, EVENT_ENTITY_DEPTH_CHANGED, &announced);
            child->owner->OnEvent(&event);
        }
    }

    // With the parent's world x at 10 and the child's at 30, local x becomes 20, which adds up to
    // 30 again.
    Transform relative;
    relative.position =
        Vec2D<float>(child->world.position.x - world.position.x, child->world.position.y - world.position.y);
    relative.rotation = child->world.rotation - world.rotation;
    relative.scale = Vec2D<float>(DivideScale(child->world.scale.x, world.scale.x),
                                  DivideScale(child->world.scale.y, world.scale.y));
    child->SetTransform(relative);
}

void TransformComponent::RemoveChild(TransformComponent* child)
{
    if (child == nullptr || child->parent != this)
        return;
    // The link is cleared first so that ComputeWorldTransform copies local to world instead of
    // adding the parent's offset again.
    child->parent = nullptr;
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    child->SetTransform(child->world);
}

void TransformComponent::OnFinalize()
{
    if (TransformManager::self != nullptr)
        TransformManager::self->Register(this);
    // AddChild reads this world value. It is computed while no parent is set, so a configured
    // position counts as a world position even when a parent id is given.
    ComputeWorldTransform();
    if (parentId != 0 && EntityManager::self != nullptr) {
        Entity* parentEntity = EntityManager::self->GetEntity(parentId);
        auto* parentTransform =
            parentEntity != nullptr ? dynamic_cast<TransformComponent*>(parentEntity->GetComponent(FAMILY)) : nullptr;
        if (parentTransform != nullptr)
            parentTransform->AddChild(this);
    }
    // Called directly rather than through SetTransform, which would skip an unchanged value and
    // leave the owner without its first event.
    UpdateTransform(local);
}

void TransformComponent::OnDetached()
{
    if (TransformManager::self != nullptr)
        TransformManager::self->Unregister(this);
    if (parent != nullptr)
        parent->RemoveChild(this);
    std::vector<TransformComponent*> orphans;
    // SetTransform can run event handlers, so the loop walks a separate list that changes to
    // children cannot disturb.
    orphans.swap(children);
    for (TransformComponent* child : orphans) {
        child->parent = nullptr;
        child->SetTransform(child->world);
    }
}

void TransformComponent::OnEvent(Event* event)
{
    if (event == nullptr || event->category != EVENT_CATEGORY_TRANSFORM || event->type != EVENT_TRANSFORM_APPLY ||
        event->data == nullptr)
        return;
    // Applying the placement already held ends here without a new event.
    SetTransform(static_cast<TransformChangeData*>(event->data)->newLocal);
}

} // namespace Vezaz
