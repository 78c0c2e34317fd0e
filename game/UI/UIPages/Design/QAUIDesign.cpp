#include "QAUIDesign.h"

#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIScrollPanel.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(QAUIDesign, NPGUIWindow)

NPGUIWindow* QAUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr
               ? NPGUIDesktop::sInstance->AddWindowFromFile("Art/Pairlink/Layout/Q&A.npLayout", &QAUIDesign::Create)
               : nullptr;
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
