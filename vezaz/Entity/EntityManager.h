#pragma once

#include <map>
#include <memory>
#include <string>

#include "EventListener.h"
#include "Singleton.h"

namespace Vezaz {

class Component;
class Entity;
class EntityTemplate;

// Owns every entity, the entity templates and the component prototypes.
// Entities marked dead stay in the map (receiving no events) until the
// post-update phase releases them, so no walk over the map is invalidated
// by a removal.
class EntityManager : public Updater, public EventListener, public Singleton<EntityManager>
{
public:
    static constexpr const char* TEMPLATE_FILE = "Entity/EntityTemplate.xml";
    // Entities of this template survive every RemoveAllEntity.
    static constexpr const char* KEPT_TEMPLATE = "ItemSelect";

    EntityManager();
    ~EntityManager() override;

    // Loads every Template of the file; false (and no templates) when the
    // file is missing or not the expected XML.
    bool Initialize(const std::string& path);

    // Registered under the prototype's type record name; a later one of the
    // same name replaces the earlier. Null is ignored.
    void AddComponentPrototype(std::unique_ptr<Component> prototype);
    std::unique_ptr<Component> CreateComponent(const std::string& className) const;
    void AddEntityTemplate(std::unique_ptr<EntityTemplate> entityTemplate);
    const EntityTemplate* GetEntityTemplate(const std::string& name) const;

    // Null when the template is unknown (the generated id is used up anyway)
    // or, for an explicit id, when that id is taken.
    Entity* CreateEntity(const std::string& templateName, const std::string& entityName);
    Entity* CreateEntity(unsigned int id, const std::string& templateName, const std::string& entityName);
    // Inserts under the entity's id; null when the id is taken (the entity
    // is then deleted).
    Entity* AddEntity(std::unique_ptr<Entity> entity);
    Entity* GetEntity(unsigned int id) const;
    unsigned int GenerateEntityID();

    void RemoveEntity(unsigned int id);
    // Marks every entity dead except those of KEPT_TEMPLATE and, unless all
    // is true, those of a "Constant" template.
    void RemoveAllEntity(bool all);
    void Reset() { RemoveAllEntity(false); }
    void RemoveDeadEntities();

    void Update(float dt) override;
    void OnEvent(Event* event) override;

    void RemoveAllComponentPrototypes();
    void RemoveAllEntityTemplate();

    const std::map<unsigned int, std::unique_ptr<Entity>>& GetEntities() const { return m_Entities; }
    int GetDeadCount() const { return m_iDeadCount; }

private:
    void MarkDead(Entity& entity);

    std::map<std::string, std::unique_ptr<EntityTemplate>> m_Templates;
    std::map<std::string, std::unique_ptr<Component>> m_Prototypes;
    std::map<unsigned int, std::unique_ptr<Entity>> m_Entities;
    int m_iDeadCount = 0;
    // Grows over the whole run; never reset.
    unsigned int m_uiLastId = 0;
};

} // namespace Vezaz
