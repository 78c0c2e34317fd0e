/*
 * Binds the questions-and-answers window's controls after the base load; members write QA where
 * the control names have "Q&A".
 */
#include "QAUIDesign.h"

#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIScrollPanel.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(QAUIDesign, NPGUIWindow)

void QAUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
