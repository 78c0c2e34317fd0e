/*
 * Resolves the followed-players editor's pointers by name after the base load step, and changes no
 * control's state.
 */
#include "FocusEditUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"

NP_IMPLEMENT_RTTI(FocusEditUIDesign, NPGUIWindow)

void FocusEditUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
