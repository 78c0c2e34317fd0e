/*
 * Passes news about the followed group to the page that shows it, looking the page up anew on each
 * call, so no page pointer is kept here. News for a closed page is dropped, except for a failed
 * list, which still ends in a message box.
 */
#include "GameFocusPages.h"

#include "FocusEditUIImp.h"
#include "GameHelper.h"
#include "InformationUIImp.h"
#include "MessageBoxUI.h"
#include "OpenPage.h"
#include "PanelType.h"
#include "SocialPages.h"
#include "SplashUIImp.h"

namespace Lumora {

void GameFocusPages::ShowFocusGroupDismissTip()
{
    if (SplashUIImp* menu = FindOpenPage<SplashUIImp>(PT_SPLASH))
        menu->ShowFocusGroupDismissTip();
}

void GameFocusPages::EnterFocusMode()
{
    if (SplashUIImp* menu = FindOpenPage<SplashUIImp>(PT_SPLASH))
        menu->EnterFocusMode();
}

void GameFocusPages::EnterFocusEdit()
{
    if (SplashUIImp* menu = FindOpenPage<SplashUIImp>(PT_SPLASH))
        menu->EnterFocusEdit();
}

void GameFocusPages::FocusListFailed()
{
    // The waiting page is hidden first on both paths below, so it does not stay up together with
    // the box that reports the failure.
    SocialPages::Get().HideWaitingPage();
    // The editor's own connection box (its save failing shows the same).
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false)) {
        editor->SaveFailed();
        // One failure gives one box: when the editor has reported it, the box below is skipped.
        return;
    }
    // The box's page is the main menu when it is open and null otherwise.
    MessageBoxUI::ShowMessageBox(FindOpenPage<NPGUIWindow>(PT_SPLASH), nullptr,
                                 GetTranslation(FocusEditUIImp::TEXT_SAVE_FAILED_TITLE, 0),
                                 GetTranslation(FocusEditUIImp::TEXT_SAVE_FAILED, 0), nullptr, nullptr, -1.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

void GameFocusPages::GotoFocusRank()
{
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false))
        editor->GotoFocusRank();
}

void GameFocusPages::RefreshFocusEdit()
{
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false))
        editor->RefreshData();
}

void GameFocusPages::FocusEditSaveFailed()
{
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false))
        editor->SaveFailed();
}

void GameFocusPages::SetAddFocusGroupRes(bool success)
{
    if (InformationUIImp* card = FindOpenPage<InformationUIImp>(PT_INFORMATION))
        card->SetAddFocusGroupRes(success);
}

} // namespace Lumora
