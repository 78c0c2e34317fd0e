/*
 * Creates the quick game window through the panel center and fills its control pointers once the
 * base window has loaded its children.
 */
#include "PairlinkUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(PairlinkUIDesign, NPGUIWindow)

NPGUIWindow* PairlinkUIDesign::CreateInstance()
{
    // Create is handed over as a function, not called here, so building the window is left to
    // LoadPage.
    return Lumora::PanelCenter::LoadPage(Lumora::PT_QUICK_GAME, &PairlinkUIDesign::Create);
}

NPOwned<NPGUIWindow> PairlinkUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIDesign());
}

void PairlinkUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
