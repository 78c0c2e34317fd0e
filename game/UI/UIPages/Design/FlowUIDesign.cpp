/*
 * Binds the traffic page's controls after the base load step, then sets each progress bar that was
 * found to zero.
 */
#include "FlowUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIProgressBar.h"

NP_IMPLEMENT_RTTI(FlowUIDesign, NPGUIWindow)

void FlowUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    for (NPGUIProgressBar* bar : m_pProgressBar)
        if (bar != nullptr)
            bar->SetProgress(0.0f);
}
