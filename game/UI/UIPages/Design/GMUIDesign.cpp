/*
 * Resolves the GM console's controls by name once the base load handler has run.
 */
#include "GMUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"

NP_IMPLEMENT_RTTI(GMUIDesign, NPGUIWindow)

void GMUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
