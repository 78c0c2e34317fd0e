#pragma once

#include "OptionUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The options page's entity component (page type 7), opened over its
// calling window; the opening call goes on to the page's InitOptionUI.
class OptionUI : public PageWrapper<OptionUI, OptionUIImp, PT_OPTION>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitOptionUI(NPGUIWindow* parent)
    {
        KeepParent(parent);
        if (m_pPage != nullptr)
            m_pPage->InitOptionUI();
    }
    // Closes the page; the calling window shows again.
    void Back() { RemoveSelf(); }
    // Logs the player out (which switches to the login screen) and removes
    // the entity.
    void Logout();
};

} // namespace Lumora
