#include "PairlinkUIEDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(PairlinkUIEDesign, NPGUIWindow)

NPGUIWindow* PairlinkUIEDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_ENDLESS_GAME, &PairlinkUIEDesign::Create);
}

NPOwned<NPGUIWindow> PairlinkUIEDesign::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIEDesign());
}

void PairlinkUIEDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
