/*
 * Fills the heart mail window's control pointers after the base window has loaded its children, by
 * running the Members table through a binder.
 */
#include "MailHeartUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(MailHeartUIDesign, NPGUIWindow)

void MailHeartUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
