#pragma once

#include <string>

#include "Event.h"
#include "NPGUIWindow.h"
#include "PageWrapperStandIn.h"
#include "PanelCenter.h"

class NPGUIWindow;

namespace Lumora {

// Stand-ins of the page wrappers whose pages belong to other work: each
// records its initialiser call with the arguments that matter to the
// caller. They go with the main menu (issue 41) and the in-game pages
// (issue 36).

// The main menu's wrapper opens its page, so that the main menu's screen
// shows the menu; the rest of its work comes with the menu (issue 41).
class SplashUI : public PageWrapperStandIn<SplashUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"SplashUI", &GameUIComponent::sRTTI};
    void InitSplashUI(int gameMode) { Record("InitSplashUI", std::to_string(gameMode)); }
    void OnFinalize() override
    {
        PageWrapperStandIn<SplashUI>::OnFinalize();
        if (PanelCenter::self != nullptr)
            if (NPGUIWindow* page = PanelCenter::self->GetPanel(PT_SPLASH, true)) {
                page->BringToFront();
                page->SetVisible(true);
            }
    }
};

class ItemSelectUI : public PageWrapperStandIn<ItemSelectUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"ItemSelectUI", &GameUIComponent::sRTTI};
    void InitItemSelectUI(void (*callback)(void*), void* context, NPGUIWindow* parent, bool flag)
    {
        Record("InitItemSelectUI", std::string(callback != nullptr ? "callback" : "null") + " " +
                                       (context != nullptr ? "context" : "null") + " " +
                                       (parent != nullptr ? "parent" : "null") + " " + (flag ? "1" : "0"));
    }
    // The kept item selection is shown again through a page event.
    void OnEvent(Vezaz::Event* event) override
    {
        if (event != nullptr)
            Record("OnEvent", std::to_string(event->category) + " " + std::to_string(event->type));
    }
};

} // namespace Lumora
