#include "MailHeartUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(MailHeartUIDesign, NPGUIWindow)

NPGUIWindow* MailHeartUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_MAIL_HEART, &MailHeartUIDesign::Create);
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
