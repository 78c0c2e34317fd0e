/*
 * Fills the main menu's control pointers once the base class has loaded the children, then forces
 * the starting state of a few of them. Each of those is tested for null first, so a pointer that
 * was not filled is skipped.
 */
#include "SplashUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(SplashUIDesign, NPGUIWindow)

void SplashUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // Starting states, whatever the layout says.
    if (m_pFeedB_Button != nullptr)
        m_pFeedB_Button->SetEnable(false);
    // The casts give the braces one element type, which a list in a range for needs; a null
    // pointer stays null through them.
    for (NPGUIControl* label :
         {static_cast<NPGUIControl*>(m_pMail_Label), static_cast<NPGUIControl*>(m_pOption_Label),
          static_cast<NPGUIControl*>(m_pButton_Label), static_cast<NPGUIControl*>(m_pRedPoint_Label)})
        if (label != nullptr)
            label->Hide(false);
    for (NPGUIControl* hidden : {static_cast<NPGUIControl*>(m_pTutorial2_Picture),
                                 static_cast<NPGUIControl*>(m_pTutorial1_Picture), m_pPaying_Panel, m_ppan_Concern})
        if (hidden != nullptr)
            hidden->SetVisible(false);
}
