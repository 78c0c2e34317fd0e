#pragma once

#include <string>

#include "Event.h"
#include "NPGUIWindow.h"
#include "PageWrapperStandIn.h"
#include "PanelCenter.h"

class NPGUIWindow;

namespace Lumora {

// Stand-in of the item selection's wrapper until its page lands: it
// records its initialiser call with the arguments that matter to the
// caller.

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
