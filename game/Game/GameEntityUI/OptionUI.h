#pragma once

#include "OptionUIDesign.h"
#include "PageWrapper.h"

namespace Lumora {

// The options page's entity component (page type 7), opened over its
// calling window. The page is its layout class until its behaviour class
// lands; the opening call then goes to the page's InitOptionUI.
class OptionUI : public PageWrapper<OptionUI, OptionUIDesign, PT_OPTION>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitOptionUI(NPGUIWindow* parent) { KeepParent(parent); }
    // Closes the page; the calling window shows again.
    void Back() { RemoveSelf(); }
    // Logs the player out (which switches to the login screen) and removes
    // the entity.
    void Logout();
};

} // namespace Lumora
