/*
 * Fills the paper box page's control pointers by name, once the base window has loaded its
 * children.
 */
#include "LBSPaperUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSPaperUIDesign, NPGUIWindow)

void LBSPaperUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
