#include "MailHeartUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(MailHeartUIDesign, NPGUIWindow)

NPGUIWindow* MailHeartUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr ? NPGUIDesktop::sInstance->AddWindowFromFile(
                                                    "Art/Pairlink/Layout/mail.npLayout", &MailHeartUIDesign::Create)
                                              : nullptr;
}

NPOwned<NPGUIWindow> MailHeartUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new MailHeartUIDesign());
}

void MailHeartUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
