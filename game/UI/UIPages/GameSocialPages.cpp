#include "GameSocialPages.h"

#include <type_traits>

#include "ComboEffectManager.h"
#include "Entity.h"
#include "EntityManager.h"
#include "FocusEditUIImp.h"
#include "GameBox.h"
#include "GameHelper.h"
#include "ItemSelectUIImp.h"
#include "LBSInformationUIImp.h"
#include "LoginUIComp.h"
#include "MessageBoxUI.h"
#include "NP2DSRenderStep.h"
#include "PanelCenter.h"
#include "PanelServices.h"
#include "PanelType.h"
#include "SplashUIImp.h"
#include "TopTenUIImp.h"
#include "TutorialUIImp.h"

namespace Lumora {

namespace {

template <class Page>
Page* FindOpenPage(int type)
{
    return PanelCenter::self != nullptr ? dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, false)) : nullptr;
}

NPGUIWindow* PageOfType(int type, bool create)
{
    return PanelCenter::self != nullptr && type != SocialPages::PAGE_NONE ? PanelCenter::self->GetPanel(type, create)
                                                                          : nullptr;
}

// The stores name the box's buttons and answer without the box class.
static_assert(SocialPages::BOX_CONFIRM == MessageBoxUI::RESULT_CONFIRM, "a store's confirm answer");
static_assert(std::is_same_v<SocialPages::BoxAnswer, MessageBoxUI::Callback>, "a store's box answer");

} // namespace

GameSocialPages& GameSocialPages::Instance()
{
    static GameSocialPages pages;
    return pages;
}

bool GameSocialPages::IsPageOpen(int pageType)
{
    return PageOfType(pageType, false) != nullptr;
}

void GameSocialPages::OpenPage(int pageType)
{
    PageOfType(pageType, true);
}

void GameSocialPages::ClosePage(int pageType)
{
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(pageType);
}

void GameSocialPages::SetPageVisible(int pageType, bool visible)
{
    if (NPGUIWindow* page = PageOfType(pageType, visible))
        page->SetVisible(visible);
}

void GameSocialPages::ShowGameBox(int pageType, bool openPage, const std::string& title, const std::string& text,
                                  void* userData, BoxAnswer answer, BoxButtons buttons, const std::string& btn1,
                                  const std::string& btn2)
{
    const int flags = buttons == BOX_TWO_BUTTONS ? Lumora::BOX_TWO_BUTTONS : Lumora::BOX_ONE_BUTTON;
    Lumora::ShowGameBox(PageOfType(pageType, openPage), title, text, userData, answer, flags, btn1, btn2);
}

void GameSocialPages::ShowPurchaseFailedBox(int pageType, BoxAnswer answer)
{
    MessageBoxUI::ShowMessageBoxBuyAppStoreIAPFailed(PageOfType(pageType, false), nullptr, answer);
}

void GameSocialPages::CloseItemSelect()
{
    PanelCenter* panels = PanelCenter::self;
    if (panels == nullptr)
        return;
    // The item selection page goes with the entity that wraps it: that
    // entity is kept across screen changes, so nothing else removes it.
    if (auto* page = dynamic_cast<ItemSelectUIImp*>(panels->GetPanel(PT_ITEM_SELECT, false)))
        if (Vezaz::Entity* entity = page->GetEntity(); entity != nullptr && Vezaz::EntityManager::self != nullptr)
            Vezaz::EntityManager::self->RemoveEntity(entity->id);
    panels->DelPanel(PT_ITEM_SELECT);
}

void GameSocialPages::ShowInviteError()
{
    if (auto* topTen = FindOpenPage<TopTenUIImp>(PT_TOP_TEN))
        topTen->ShowInviteError();
}

void GameSocialPages::PreloadComboEffects()
{
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->Init();
}

bool GameSocialPages::PreloadPage(int pageType)
{
    NPGUIWindow* page = PageOfType(pageType, true);
    if (page == nullptr)
        return false;
    page->SetVisible(false);
    page->Render();
    if (NP2DSRenderStep::sInstance != nullptr)
        NP2DSRenderStep::sInstance->Clear();
    return true;
}

void GameSocialPages::PreloadEnded(LoginUIComp* loginPage)
{
    if (loginPage != nullptr)
        loginPage->GotoSplash(0);
}

bool GameSocialPages::OpenTutorial()
{
    return dynamic_cast<TutorialUIImp*>(PageOfType(PT_TUTORIAL, true)) != nullptr;
}

void GameSocialPages::TutorialToFront()
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL)) {
        page->BringToFront();
        page->HideAll();
    }
}

void GameSocialPages::TutorialItemUnlock(int item)
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->TutorialInItemSelectUnlock(item);
}

void GameSocialPages::TutorialSendCarrot(const NPVector2& position)
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->TutorialInSplashSendCarrot(position);
}

void GameSocialPages::TutorialCarrotHint()
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->TutorialInSplashCarrotHint();
}

void GameSocialPages::TutorialStealHeart(bool overInformation)
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL)) {
        if (overInformation)
            page->TutorialInInformationStealHeart();
        else
            page->TutorialInSplashStealHeart();
    }
}

void GameSocialPages::MainMenuToFront()
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->BringToFront();
}

void GameSocialPages::MainMenuEndlessToggleAnim()
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->SplashEndlessTogAnim(true);
}

void GameSocialPages::MainMenuStartButtonAnim()
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->SplashStartBtnAnim(true);
}

bool GameSocialPages::MainMenuStartGameClick()
{
    auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH);
    return splash != nullptr && splash->DealStartGameClick();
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
    if (NPGUIWindow* waiting = FindOpenPage<NPGUIWindow>(PT_WAITING))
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
    PanelServices::Get().EnterScreen(PanelServices::SCREEN_NOTICE_BOARD);
}

void GameSocialPages::EnterFocusMode()
{
    if (SplashUIImp* menu = FindOpenPage<SplashUIImp>(PT_SPLASH))
        menu->EnterFocusMode();
}

void GameSocialPages::EnterFocusEdit()
{
    if (SplashUIImp* menu = FindOpenPage<SplashUIImp>(PT_SPLASH))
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
    MessageBoxUI::ShowMessageBox(FindOpenPage<NPGUIWindow>(PT_SPLASH), nullptr,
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
