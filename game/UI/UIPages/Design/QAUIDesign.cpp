#include "QAUIDesign.h"

#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIScrollPanel.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(QAUIDesign, NPGUIWindow)

NPGUIWindow* QAUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_QA, &QAUIDesign::Create);
}

NPOwned<NPGUIWindow> QAUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new QAUIDesign());
}

void QAUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
