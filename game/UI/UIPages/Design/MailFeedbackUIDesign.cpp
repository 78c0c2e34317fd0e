/*
 * Fills the feedback page's control pointers by name, after the base window has loaded the
 * children they point to.
 */
#include "MailFeedbackUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIPanel.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(MailFeedbackUIDesign, NPGUIWindow)

void MailFeedbackUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
