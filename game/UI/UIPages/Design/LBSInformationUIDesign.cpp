/*
 * Fills the player information page's control pointers after the base window has loaded its
 * children; the binder is a local that lives only for that one pass.
 */
#include "LBSInformationUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSInformationUIDesign, NPGUIWindow)

void LBSInformationUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
