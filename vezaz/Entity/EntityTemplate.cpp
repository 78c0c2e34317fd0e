/*
 * Turns one Template element into any number of entities. The constructor copies the element, so
 * the XML document may go away after loading. CreateEntity walks that copy and gets a clone from
 * the entity manager for each class name; its caller must still load, store and finalise the
 * result.
 */
#include "EntityTemplate.h"

#include <tinyxml.h>

#include "Component.h"
#include "Debug.h"
#include "Entity.h"
#include "EntityManager.h"

namespace Vezaz {

namespace {

std::string ChildText(const TiXmlElement& element, const char* key)
{
    const TiXmlElement* child = element.FirstChildElement(key);
    const char* text = child != nullptr ? child->GetText() : nullptr;
    // GetText gives null for an element without text, and a std::string must not be built from
    // null.
    return text != nullptr ? text : "";
}

} // namespace

EntityTemplate::EntityTemplate(const TiXmlElement& element)
    : name(ChildText(element, "TemplateName")), type(ChildText(element, "TemplateType")),
      m_pElement(std::make_unique<TiXmlElement>(element))
{}

EntityTemplate::~EntityTemplate() = default;

std::unique_ptr<Entity> EntityTemplate::CreateEntity(unsigned int id, const std::string& entityName) const
{
    auto entity = std::make_unique<Entity>(id, entityName, name);
    EntityManager* manager = EntityManager::self;
    for (const TiXmlElement* element = m_pElement->FirstChildElement("Component"); element != nullptr;
         element = element->NextSiblingElement("Component")) {
        const std::string className = ChildText(*element, "ClassName");
        std::unique_ptr<Component> component = manager != nullptr ? manager->CreateComponent(className) : nullptr;
        if (!component) {
            Debug::Trace("[Entity] template %s: no component class '%s', skipped", name.c_str(), className.c_str());
            continue;
        }
        Component* added = component.get();
        // Added before OnCreate, so the component is already stored in its entity while it reads
        // its settings.
        entity->AddComponent(std::move(component));
        added->OnCreate(element);
    }
    entity->OnAllComponentsAttached();
    return entity;
}

} // namespace Vezaz
