#pragma once

#include "NPGUIWindow.h"

namespace Lumora {

class LinePanel;

// Page type 1, the one page built in code: a hidden window over the whole
// desktop holding only its line panel. The tiles' link line is drawn by the
// game's own link visual; nothing asks the registry for this page.
class LineUIImp : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    LineUIImp();

    // Builds the window, hides it at once and adds it to the desktop as a
    // top-level child. Null without a desktop.
    static NPGUIWindow* CreateInstance();

    LinePanel* GetLinePanel() const { return m_pLinePanel; }

private:
    LinePanel* m_pLinePanel; // a child of this window
};

} // namespace Lumora
