/*
 * Lets the base class load the children first, then runs the binding table over them to fill the
 * control pointers.
 */
#include "TopTenUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(TopTenUIDesign, NPGUIWindow)

void TopTenUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
