/*
 * Fills the tutorial overlay's control pointers after the base class has loaded the children; the
 * touch setting comes last because it needs a pointer that the binding has just filled.
 */
#include "TutorialUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(TutorialUIDesign, NPGUIWindow)

void TutorialUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // Touches pass through the hint picture to what lies below it.
    if (m_pTutorial2_Picture != nullptr)
        m_pTutorial2_Picture->m_bAcceptHits = false;
}
