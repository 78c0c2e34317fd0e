#include "GameSocialPages.h"

#include "FocusEditUIImp.h"
#include "Game.h"
#include "GameHelper.h"
#include "LBSInformationUIImp.h"
#include "LumoraLoader.h"
#include "MessageBoxUI.h"
#include "PanelCenter.h"
#include "SplashUIImp.h"

namespace Lumora {

namespace {

template <class Page>
Page* OpenPage(int type)
{
    return PanelCenter::self != nullptr ? dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, false)) : nullptr;
}

} // namespace

GameSocialPages& GameSocialPages::Instance()
{
    static GameSocialPages pages;
    return pages;
}

void GameSocialPages::ShowWaitingPage()
{
    if (PanelCenter::self == nullptr)
        return;
    if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, true)) {
        waiting->BringToFront();
        waiting->Show(false);
    }
}

void GameSocialPages::HideWaitingPage()
{
    if (NPGUIWindow* waiting = OpenPage<NPGUIWindow>(PT_WAITING))
        waiting->Hide(false);
}

void GameSocialPages::ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const PaperRecordData* record)
{
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(false))
        card->ResponseSendPaperSuccess(reply, const_cast<PaperRecordData*>(record));
}

void GameSocialPages::ResponseSendPaperFailure()
{
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(false))
        card->ResponseSendPaperFailure();
}

void GameSocialPages::EnterNoticeBoard()
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterBoard();
}

void GameSocialPages::EnterFocusMode()
{
    if (SplashUIImp* menu = OpenPage<SplashUIImp>(PT_SPLASH))
        menu->EnterFocusMode();
}

void GameSocialPages::EnterFocusEdit()
{
    if (SplashUIImp* menu = OpenPage<SplashUIImp>(PT_SPLASH))
        menu->EnterFocusEdit();
}

void GameSocialPages::FocusListFailed()
{
    HideWaitingPage();
    // The editor's own connection box (its save failing shows the same).
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false)) {
        editor->SaveFailed();
        return;
    }
    MessageBoxUI::ShowMessageBox(OpenPage<NPGUIWindow>(PT_SPLASH), nullptr,
                                 GetTranslation(FocusEditUIImp::TEXT_SAVE_FAILED_TITLE, 0),
                                 GetTranslation(FocusEditUIImp::TEXT_SAVE_FAILED, 0), nullptr, nullptr, -1.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

void GameSocialPages::GotoFocusRank()
{
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false))
        editor->GotoFocusRank();
}

void GameSocialPages::RefreshFocusEdit()
{
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false))
        editor->RefreshData();
}

void GameSocialPages::FocusEditSaveFailed()
{
    if (FocusEditUIImp* editor = FocusEditUIImp::Find(false))
        editor->SaveFailed();
}

} // namespace Lumora
