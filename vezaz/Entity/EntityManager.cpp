/*
 * Builds entities from templates, keeps them by id and retires them in two steps. Creation has the
 * template assemble the entity from cloned prototypes, then loads it, stores it and finalises it
 * last. Removal marks an entity dead and counts it; the next Update releases and erases it, so
 * pointers to it stay valid until then. Walks over the entity map go on from a saved id, because
 * component code called on the way may change the map. MarkDead and RemoveDeadEntities together
 * keep the dead count in step with the entity states.
 */
#include "EntityManager.h"

#include <tinyxml.h>

#include "Component.h"
#include "Debug.h"
#include "Entity.h"
#include "EntityTemplate.h"
#include "Event.h"
#include "EventDefs.h"
#include "NPXmlHelper.h"

namespace Vezaz {

EntityManager::EntityManager() = default;

EntityManager::~EntityManager()
{
    // Gives the entities being dropped their OnDestroy. The templates must still be loaded here,
    // since the check for constant ones looks them up.
    RemoveAllEntity(false);
    // Kept entities are released too: their components leave the managers,
    // which outlive this one.
    for (auto& entry : m_Entities)
        entry.second->Release();
    m_Entities.clear();
    RemoveAllComponentPrototypes();
    RemoveAllEntityTemplate();
}

bool EntityManager::Initialize(const std::string& path)
{
    m_iDeadCount = 0;
    TiXmlDocument document;
    if (!NPXmlHelper::LoadFile(document, path.c_str())) {
        Debug::Trace("[Entity] template file %s not loaded", path.c_str());
        return false;
    }
    const TiXmlElement* system = document.FirstChildElement("EntitySystem");
    const TiXmlElement* list = system != nullptr ? system->FirstChildElement("EntityTemplate") : nullptr;
    if (list == nullptr) {
        Debug::Trace("[Entity] template file %s has no EntitySystem/EntityTemplate", path.c_str());
        return false;
    }
    for (const TiXmlElement* element = list->FirstChildElement("Template"); element != nullptr;
         element = element->NextSiblingElement("Template")) {
        auto entityTemplate = std::make_unique<EntityTemplate>(*element);
        // The name is the lookup key, so an unnamed template could not be asked for; the rest of
        // the list still loads.
        if (entityTemplate->name.empty()) {
            Debug::Trace("[Entity] a template without TemplateName skipped");
            continue;
        }
        AddEntityTemplate(std::move(entityTemplate));
    }
    return true;
}

void EntityManager::AddComponentPrototype(std::unique_ptr<Component> prototype)
{
    if (!prototype)
        return;
    // A template's ClassName must spell this type name exactly for CreateComponent to find the
    // prototype.
    const std::string name = prototype->GetRTTI()->GetName();
    m_Prototypes[name] = std::move(prototype);
}

std::unique_ptr<Component> EntityManager::CreateComponent(const std::string& className) const
{
    auto found = m_Prototypes.find(className);
    return found == m_Prototypes.end() ? nullptr : found->second->Clone();
}

void EntityManager::AddEntityTemplate(std::unique_ptr<EntityTemplate> entityTemplate)
{
    if (!entityTemplate)
        return;
    const std::string name = entityTemplate->name;
    // A template of the same name is replaced and deleted, so a pointer from GetEntityTemplate
    // must not be held across this call.
    m_Templates[name] = std::move(entityTemplate);
}

const EntityTemplate* EntityManager::GetEntityTemplate(const std::string& name) const
{
    auto found = m_Templates.find(name);
    return found == m_Templates.end() ? nullptr : found->second.get();
}

Entity* EntityManager::CreateEntity(const std::string& templateName, const std::string& entityName)
{
    return CreateEntity(GenerateEntityID(), templateName, entityName);
}

Entity* EntityManager::CreateEntity(unsigned int id, const std::string& templateName, const std::string& entityName)
{
    const EntityTemplate* entityTemplate = GetEntityTemplate(templateName);
    if (entityTemplate == nullptr)
        return nullptr;
    std::unique_ptr<Entity> built = entityTemplate->CreateEntity(id, entityName);
    built->Load(false);
    // Stored before Finalize, so GetEntity already finds the entity while its components register.
    // If the id is taken, the entity is destroyed in the loading state and its components get no
    // OnDetached, matching the OnFinalize they never had.
    Entity* entity = AddEntity(std::move(built));
    if (entity != nullptr)
        entity->Finalize();
    return entity;
}

Entity* EntityManager::AddEntity(std::unique_ptr<Entity> entity)
{
    if (!entity || m_Entities.count(entity->id) != 0) {
        Debug::Assert(false, "Error When Add Entity Into Entity Manager .");
        return nullptr;
    }
    Entity* added = entity.get();
    m_Entities.emplace(added->id, std::move(entity));
    return added;
}

Entity* EntityManager::GetEntity(unsigned int id) const
{
    auto found = m_Entities.find(id);
    return found == m_Entities.end() ? nullptr : found->second.get();
}

unsigned int EntityManager::GenerateEntityID()
{
    // Passes over zero after wrapping round and over ids taken explicitly: with a last id of 6 and
    // an entity 7 in the map, the result is 8.
    do {
        ++m_uiLastId;
    } while (m_uiLastId == 0 || m_Entities.count(m_uiLastId) != 0);
    return m_uiLastId;
}

void EntityManager::MarkDead(Entity& entity)
{
    // Set before OnDestroy, so a handler that removes the same id again finds it dead and it is
    // not counted twice. Callers must check IsDead first.
    entity.state = ENTITY_STATE_DEAD;
    ++m_iDeadCount;
    entity.OnDestroy();
}

void EntityManager::RemoveEntity(unsigned int id)
{
    Entity* entity = GetEntity(id);
    if (entity != nullptr && !entity->IsDead())
        MarkDead(*entity);
}

void EntityManager::RemoveAllEntity(bool all)
{
    // Keyed walk: OnDestroy handlers may create entities.
    unsigned int key = 0;
    for (auto it = m_Entities.begin(); it != m_Entities.end(); it = m_Entities.upper_bound(key)) {
        // An entity that a handler creates under a higher id is reached by this same walk.
        key = it->first;
        Entity& entity = *it->second;
        if (!all) {
            const EntityTemplate* entityTemplate = GetEntityTemplate(entity.templateName);
            // An entity whose template is no longer loaded does not count as constant.
            if (entityTemplate != nullptr && entityTemplate->type == EntityTemplate::TYPE_CONSTANT)
                continue;
        }
        if (entity.templateName != KEPT_TEMPLATE && !entity.IsDead())
            MarkDead(entity);
    }
}

void EntityManager::RemoveDeadEntities()
{
    // A component's OnDetached may mark further entities dead; each pass
    // releases what is dead, and a pass that finds nothing ends the walk.
    bool removed = true;
    // Say 3 and 7 are dead and releasing 3 marks 2 dead. The first pass erases 3 and 7, taking the
    // count from 3 to 1; the second erases 2 and the loop ends at 0.
    while (m_iDeadCount > 0 && removed) {
        removed = false;
        for (auto it = m_Entities.begin(); it != m_Entities.end();) {
            if (!it->second->IsDead()) {
                ++it;
                continue;
            }
            const unsigned int id = it->first;
            // Released while still in the map, so OnDetached code can find the entity by id. That
            // code may alter the map, hence the erase and the next step by saved id.
            it->second->Release();
            m_Entities.erase(id);
            --m_iDeadCount;
            removed = true;
            it = m_Entities.upper_bound(id);
        }
    }
    Debug::Assert(m_iDeadCount == 0, "Dead Entity Number is not 0 after remove dead entities !! ");
}

void EntityManager::Update(float)
{
    if (m_iDeadCount >= 1)
        RemoveDeadEntities();
}

void EntityManager::OnEvent(Event* event)
{
    if (event == nullptr || event->category != EVENT_CATEGORY_ENTITY)
        return;
    unsigned int key = 0;
    for (auto it = m_Entities.begin(); it != m_Entities.end(); it = m_Entities.upper_bound(key)) {
        if (!event->propagate)
            break;
        // Saved before the handlers run, as they may create entities. Dead entities are still
        // visited but ignore the event themselves.
        key = it->first;
        it->second->OnEvent(event);
    }
}

void EntityManager::RemoveAllComponentPrototypes()
{
    m_Prototypes.clear();
}

void EntityManager::RemoveAllEntityTemplate()
{
    m_Templates.clear();
}

} // namespace Vezaz
