/*
 * Fills the result window's control pointers by passing a binder through the Members table, once
 * the base window has loaded its children.
 */
#include "PairlinkUIResultScoreDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"

NP_IMPLEMENT_RTTI(PairlinkUIResultScoreDesign, NPGUIWindow)

void PairlinkUIResultScoreDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
