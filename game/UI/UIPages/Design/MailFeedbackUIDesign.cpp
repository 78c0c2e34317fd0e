#include "MailFeedbackUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIPanel.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(MailFeedbackUIDesign, NPGUIWindow)

NPGUIWindow* MailFeedbackUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr
               ? NPGUIDesktop::sInstance->AddWindowFromFile("Art/Pairlink/Layout/feedback.npLayout",
                                                            &MailFeedbackUIDesign::Create)
               : nullptr;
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
