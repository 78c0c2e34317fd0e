#include "BoardUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIScrollPanel.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(BoardUIDesign, NPGUIWindow)

NPGUIWindow* BoardUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_BOARD, &BoardUIDesign::Create);
}

NPOwned<NPGUIWindow> BoardUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new BoardUIDesign());
}

void BoardUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    if (m_pDownload_Picture != nullptr)
        m_pDownload_Picture->SetVisible(false);
}
