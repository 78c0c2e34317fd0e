/*
 * Creates the waiting page and fills its control pointers by name, with one direct call per
 * control instead of a table.
 */
#include "WaitingUIDesign.h"

#include "DesignBind.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "PanelCenter.h"
#include "WaitingUIImp.h"

NP_IMPLEMENT_RTTI(WaitingUIDesign, NPGUIWindow)

NPGUIWindow* WaitingUIDesign::CreateInstance()
{
    // The panel centre gets the factory along with the page type, so the page is built through
    // Create.
    return Lumora::PanelCenter::LoadPage(Lumora::PT_WAITING, &WaitingUIDesign::Create);
}

NPOwned<NPGUIWindow> WaitingUIDesign::Create()
{
    // The object made is the derived WaitingUIImp, so the page has that class's behaviour while
    // this one supplies the controls.
    return NPOwned<NPGUIWindow>(new Lumora::WaitingUIImp());
}

void WaitingUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    using Lumora::BindControl;
    m_ploading_Picture = BindControl<NPGUIPicture>(this, "loading_Picture");
    m_pMessage_Panel = BindControl<NPGUIPanel>(this, "Message_Panel");
    m_pMessage_LabelLabel = BindControl<NPGUILabel>(this, "Message_LabelLabel");
    m_pMessage_Button = BindControl<NPGUIButton>(this, "Message_Button");
    m_pCancel_Button = BindControl<NPGUIButton>(this, "Cancel_Button");
}
