#include "LBSInformationUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSInformationUIDesign, NPGUIWindow)

NPGUIWindow* LBSInformationUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr
               ? NPGUIDesktop::sInstance->AddWindowFromFile("Art/Pairlink/Layout/LBS_information.npLayout",
                                                            &LBSInformationUIDesign::Create)
               : nullptr;
}

NPOwned<NPGUIWindow> LBSInformationUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new LBSInformationUIDesign());
}

void LBSInformationUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
