#pragma once

#include "NPGUIWindow.h"
#include "PageWrapper.h"

namespace Lumora {

// The achievement ranking's entity component (page type 29), opened over
// its calling window. The page's behaviour class is not built yet: until
// it is, the wrapper holds the registry's window and forwards nothing (the
// opening call and the row events then go to the page).
class AchieveRankUI : public PageWrapper<AchieveRankUI, NPGUIWindow, PT_ACHIEVE_RANK>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitAchieveRankUI(NPGUIWindow* parent)
    {
        KeepParent(parent);
        if (m_pPage != nullptr)
            m_pPage->BringToFront();
    }
    // Closes the page; the calling window shows again.
    void Back() { RemoveSelf(); }
};

} // namespace Lumora
