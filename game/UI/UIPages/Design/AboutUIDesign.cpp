/*
 * Runs the base load handler, then looks up the about page's controls by name and shows the
 * agreement panel if found.
 */
#include "AboutUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"

NP_IMPLEMENT_RTTI(AboutUIDesign, NPGUIWindow)

void AboutUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    if (m_pAgreement_Panel != nullptr)
        m_pAgreement_Panel->SetVisible(true);
}
