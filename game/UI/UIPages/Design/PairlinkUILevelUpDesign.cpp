/*
 * Fills the level-up window's control pointers from its Members table as soon as the base window
 * has loaded its children.
 */
#include "PairlinkUILevelUpDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"

NP_IMPLEMENT_RTTI(PairlinkUILevelUpDesign, NPGUIWindow)

void PairlinkUILevelUpDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
