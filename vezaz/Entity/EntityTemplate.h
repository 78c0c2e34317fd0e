#pragma once

#include <memory>
#include <string>

#include "AllocObject.h"

class TiXmlElement;

namespace Vezaz {

class Entity;

// A named recipe for entities: the component classes and their settings,
// kept as a private copy of the template's XML element for the template's
// whole life.
class EntityTemplate : public AllocObject<>
{
public:
    static constexpr const char* TYPE_CONSTANT = "Constant";

    explicit EntityTemplate(const TiXmlElement& element);
    virtual ~EntityTemplate();

    // Builds an entity in state 0: each Component element in document order
    // is cloned from its prototype, added and configured; then every
    // component sees OnAttached. A ClassName with no registered prototype is
    // skipped with a trace.
    std::unique_ptr<Entity> CreateEntity(unsigned int id, const std::string& entityName) const;

    const std::string& GetName() const { return name; }
    const std::string& GetType() const { return type; }

    std::string name;
    std::string type;

private:
    std::unique_ptr<TiXmlElement> m_pElement;
};

} // namespace Vezaz
