#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entity.h"
#include "GUIComponent.h"
#include "GameFixture.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"

namespace GameTest {

// The real game with the GUI up: the loader opens a menu screen, whose
// entity's GUI component (the wrapper) binds its page from the registry.
class WrapperFixture : public GameFixture
{
protected:
    bool WithGui() const override { return true; }

    template <class Wrapper>
    Wrapper* Opened(const std::string& name)
    {
        const std::vector<Vezaz::Entity*> alive = Alive(name);
        if (alive.size() != 1)
            return nullptr;
        return dynamic_cast<Wrapper*>(alive.front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    }
    static NPGUIWindow* Page(int type) { return Lumora::PanelCenter::self->GetPanel(type, false); }
    // A window of the registry standing in for the page a menu page was
    // opened over, on show.
    static NPGUIWindow* ShownCaller(int type)
    {
        NPGUIWindow* caller = Lumora::PanelCenter::self->GetPanel(type, true);
        if (caller != nullptr)
            caller->SetVisible(true);
        return caller;
    }
};

} // namespace GameTest
