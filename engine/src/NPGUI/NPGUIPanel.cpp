#include "NPGUIPanel.h"

NP_IMPLEMENT_RTTI(NPGUIPanel, NPGUIControl)

NPGUIControlOwned NPGUIPanel::NewControl()
{
    return NPGUIControlOwned(new NPGUIPanel());
}
