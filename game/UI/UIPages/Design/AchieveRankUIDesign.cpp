/*
 * Looks up the ranking page's controls by name once the base handler has run; unmatched names
 * leave null pointers.
 */
#include "AchieveRankUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"

NP_IMPLEMENT_RTTI(AchieveRankUIDesign, NPGUIWindow)

void AchieveRankUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
