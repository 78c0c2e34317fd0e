/*
 * Creates entities from a configured template at intervals and gives them the spawner's own local
 * transform. The settings come from XML, and the clock starts from zero at finalisation. It runs
 * while the spawner is enabled and has a template name.
 */
#include "SimpleSpawner.h"

#include <cstdio>

#include <tinyxml.h>

#include "Entity.h"
#include "EntityManager.h"
#include "TransformComponent.h"

namespace Vezaz {

const RTTI SimpleSpawner::sRTTI("SimpleSpawner", &AIComponent::sRTTI);

namespace {

const char* ChildText(const TiXmlElement* element, const char* key)
{
    const TiXmlElement* child = element->FirstChildElement(key);
    return child != nullptr ? child->GetText() : nullptr;
}

TransformComponent* TransformOf(Entity* entity)
{
    return entity != nullptr ? dynamic_cast<TransformComponent*>(entity->GetComponent(TransformComponent::FAMILY))
                             : nullptr;
}

} // namespace

void SimpleSpawner::OnCreate(const TiXmlElement* element)
{
    if (element == nullptr)
        return;
    if (const char* text = ChildText(element, "EntityTemplate"))
        templateName = text;
    if (const char* text = ChildText(element, "TimeInterval")) {
        float value = 0.0f;
        // Text that is not a number leaves the interval unchanged.
        if (std::sscanf(text, "%f", &value) == 1)
            interval = value;
    }
    if (const char* text = ChildText(element, "DefaultEnable")) {
        if (std::string(text) == "Yes")
            enabled = true;
    }
}

void SimpleSpawner::OnFinalize()
{
    AIComponent::OnFinalize();
    elapsed = 0.0f;
}

void SimpleSpawner::OnUpdate(float dt)
{
    if (!enabled || templateName.empty())
        return;
    elapsed += dt;
    if (elapsed < interval)
        return;
    // Time beyond the interval is discarded, so one update spawns at most once: an interval of 1
    // and a step of 2.5 give one entity.
    elapsed = 0.0f;
    if (EntityManager::self == nullptr)
        return;
    Entity* spawned = EntityManager::self->CreateEntity(templateName, SPAWNED_NAME);
    // Null when creation failed or the entity has no transform; the copy is then skipped.
    TransformComponent* target = TransformOf(spawned);
    TransformComponent* source = TransformOf(owner);
    if (target != nullptr && source != nullptr)
        target->SetTransform(source->local);
}

} // namespace Vezaz
