#include "FlowUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIProgressBar.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(FlowUIDesign, NPGUIWindow)

NPGUIWindow* FlowUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_FLOW, &FlowUIDesign::Create);
}

NPOwned<NPGUIWindow> FlowUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new FlowUIDesign());
}

void FlowUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    for (NPGUIProgressBar* bar : m_pProgressBar)
        if (bar != nullptr)
            bar->SetProgress(0.0f);
}
