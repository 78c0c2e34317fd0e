/*
 * Fills the pointers to both cards of the rank change window through the Members table, after the
 * base window has loaded its children.
 */
#include "RankChangeUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"

NP_IMPLEMENT_RTTI(RankChangeUIDesign, NPGUIWindow)

void RankChangeUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
