#include "AchieveRankUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(AchieveRankUIDesign, NPGUIWindow)

NPGUIWindow* AchieveRankUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_ACHIEVE_RANK, &AchieveRankUIDesign::Create);
}

NPOwned<NPGUIWindow> AchieveRankUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new AchieveRankUIDesign());
}

void AchieveRankUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
