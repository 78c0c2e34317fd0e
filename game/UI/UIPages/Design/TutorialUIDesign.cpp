#include "TutorialUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(TutorialUIDesign, NPGUIWindow)

NPGUIWindow* TutorialUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr ? NPGUIDesktop::sInstance->AddWindowFromFile(
                                                    "Art/Tutorial/Layout/Tutorial.npLayout", &TutorialUIDesign::Create)
                                              : nullptr;
}

NPOwned<NPGUIWindow> TutorialUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new TutorialUIDesign());
}

void TutorialUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // Touches pass through the hint picture to what lies below it.
    if (m_pTutorial2_Picture != nullptr)
        m_pTutorial2_Picture->m_bAcceptHits = false;
}
