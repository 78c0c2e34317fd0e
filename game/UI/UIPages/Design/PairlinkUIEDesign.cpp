/*
 * Fills this window's control pointers by running its Members table through a binder, after the
 * base window has loaded the children.
 */
#include "PairlinkUIEDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"

NP_IMPLEMENT_RTTI(PairlinkUIEDesign, NPGUIWindow)

void PairlinkUIEDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
