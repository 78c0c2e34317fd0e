#include "MailFeedbackUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIPanel.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(MailFeedbackUIDesign, NPGUIWindow)

NPGUIWindow* MailFeedbackUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_MAIL_FEEDBACK, &MailFeedbackUIDesign::Create);
}

NPOwned<NPGUIWindow> MailFeedbackUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new MailFeedbackUIDesign());
}

void MailFeedbackUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
