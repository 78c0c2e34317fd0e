/*
 * Fills the show score window's two buttons, list and title label from its Members table after the
 * base window has loaded.
 */
#include "PairlinkUIShowScoreDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIRichLabel.h"

NP_IMPLEMENT_RTTI(PairlinkUIShowScoreDesign, NPGUIWindow)

void PairlinkUIShowScoreDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
