#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "App.h"
#include "AppListener.h"
#include "Component.h"
#include "Entity.h"
#include "EntityManager.h"
#include "EntityTemplate.h"
#include "Event.h"

// A running framework for tests: the application object initialised with
// a listener (a plain one unless the test gives its own), templates added
// from XML text and recording components registered as prototypes.
namespace FrameworkTest {

// Every recording component appends "<class> <what>" here.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> lines;
    return lines;
}

// A component of Base's family that records its updates, events and life
// cycle. Name is its class name, the prototype key.
template <class Base, const char* Name>
class Recording : public Base
{
public:
    static inline const Vezaz::RTTI sRTTI{Name, &Base::sRTTI};

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Recording>(); }
    void OnUpdate(float dt) override
    {
        Log().push_back(std::string(Name) + " update");
        updates.push_back(dt);
        Base::OnUpdate(dt);
    }
    void OnEvent(Vezaz::Event* event) override
    {
        events.emplace_back(event->category, event->type);
        if (clearPropagate)
            event->propagate = false;
        Base::OnEvent(event);
    }
    void OnDestroy() override { Log().push_back(std::string(Name) + " destroy"); }
    void OnDetached() override
    {
        Log().push_back(std::string(Name) + " detached");
        Base::OnDetached();
    }
    ~Recording() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    std::vector<float> updates;
    std::vector<std::pair<int, int>> events;
    bool clearPropagate = false;
    bool* deleted = nullptr;
};

// Adds every Template element of the text (an EntitySystem document).
inline void AddTemplates(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* list = document.FirstChildElement("EntitySystem")->FirstChildElement("EntityTemplate");
    for (const TiXmlElement* element = list->FirstChildElement("Template"); element != nullptr;
         element = element->NextSiblingElement("Template"))
        Vezaz::EntityManager::self->AddEntityTemplate(std::make_unique<Vezaz::EntityTemplate>(*element));
}

// One template per line of (name, type, component class names).
inline std::string TemplateXml(const std::vector<std::pair<std::string, std::vector<std::string>>>& templates,
                               const std::string& constantName = "")
{
    std::string xml = "<EntitySystem><EntityTemplate>";
    for (const auto& entry : templates) {
        xml += "<Template><TemplateName>" + entry.first + "</TemplateName><TemplateType>" +
               (entry.first == constantName ? "Constant" : "Normal") + "</TemplateType>";
        for (const std::string& component : entry.second)
            xml += "<Component>" + component + "</Component>";
        xml += "</Template>";
    }
    return xml + "</EntityTemplate></EntitySystem>";
}

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override { StartApp(&m_Listener); }
    void TearDown() override { Vezaz::Singleton<Vezaz::App>::Destroy(); }

    void StartApp(Vezaz::AppListener* listener)
    {
        Log().clear();
        Vezaz::Singleton<Vezaz::App>::Destroy();
        Vezaz::App::Create();
        Vezaz::App::self->Initialize(listener, 0.0f);
    }

    static Vezaz::EntityManager& Entities() { return *Vezaz::EntityManager::self; }

    template <class T>
    static T* ComponentOf(Vezaz::Entity* entity)
    {
        return entity != nullptr ? dynamic_cast<T*>(entity->GetComponent(T::FAMILY)) : nullptr;
    }

    Vezaz::AppListener m_Listener;
};

} // namespace FrameworkTest
