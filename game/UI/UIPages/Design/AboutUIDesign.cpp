#include "AboutUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(AboutUIDesign, NPGUIWindow)

NPGUIWindow* AboutUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_ABOUT, &AboutUIDesign::Create);
}

NPOwned<NPGUIWindow> AboutUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new AboutUIDesign());
}

void AboutUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    if (m_pAgreement_Panel != nullptr)
        m_pAgreement_Panel->SetVisible(true);
}
