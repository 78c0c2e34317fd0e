/*
 * Binds the notice board's controls by name after the base load step, then hides the download
 * picture if the layout has one.
 */
#include "BoardUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIScrollPanel.h"

NP_IMPLEMENT_RTTI(BoardUIDesign, NPGUIWindow)

void BoardUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    if (m_pDownload_Picture != nullptr)
        m_pDownload_Picture->SetVisible(false);
}
