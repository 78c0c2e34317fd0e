/*
 * Lets the stores act on pages they know just by a type number. PageOfType is the shared lookup:
 * its create flag decides whether a missing page is built, and it gives null for PT_NONE or
 * without a panel center. Preloading builds a page, renders it once while hidden and reports
 * whether it exists; PreloadEnded then moves the login page on.
 */
#include "GameSocialPages.h"

#include <type_traits>

#include "ComboEffectManager.h"
#include "Entity.h"
#include "EntityManager.h"
#include "GameBox.h"
#include "ItemSelectUIImp.h"
#include "LoginUIComp.h"
#include "MessageBoxUI.h"
#include "NP2DSRenderStep.h"
#include "OpenPage.h"
#include "PanelCenter.h"
#include "PanelType.h"

namespace Lumora {

namespace {

NPGUIWindow* PageOfType(int type, bool create)
{
    return PanelCenter::self != nullptr && type != PT_NONE ? PanelCenter::self->GetPanel(type, create)
                                                                          : nullptr;
}

// The stores name the box's buttons and answer without the box class.
static_assert(SocialPages::BOX_CONFIRM == MessageBoxUI::RESULT_CONFIRM, "a store's confirm answer");
// The two types must be identical, since ShowPurchaseFailedBox hands its answer to MessageBoxUI
// without a cast.
static_assert(std::is_same_v<SocialPages::BoxAnswer, MessageBoxUI::Callback>, "a store's box answer");

} // namespace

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
    // The create flag follows visible: showing builds a missing page, while hiding one that is
    // missing does not build it just to hide it.
    if (NPGUIWindow* page = PageOfType(pageType, visible))
        page->SetVisible(visible);
}

void GameSocialPages::ShowGameBox(int pageType, bool openPage, const std::string& title, const std::string& text,
                                  void* userData, BoxAnswer answer, BoxButtons buttons, const std::string& btn1,
                                  const std::string& btn2)
{
    // The plain name is the enumerator inherited from SocialPages, the qualified one the flag of
    // the namespace. Any other button value gives one button.
    const int flags = buttons == BOX_TWO_BUTTONS ? Lumora::BOX_TWO_BUTTONS : Lumora::BOX_ONE_BUTTON;
    // Without the qualifier the name would find this method and not the free function.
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
    // The page had to be asked for its entity before this deletion. The panel is deleted even when
    // no entity was found.
    panels->DelPanel(PT_ITEM_SELECT);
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
    // Clearing after the render keeps this extra pass from leaving anything in the shared 2D
    // render step.
    if (NP2DSRenderStep::sInstance != nullptr)
        NP2DSRenderStep::sInstance->Clear();
    return true;
}

void GameSocialPages::PreloadEnded(LoginUIComp* loginPage)
{
    if (loginPage != nullptr)
        loginPage->GotoSplash(0);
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
    // Hiding looks the page up without creating it, unlike ShowWaitingPage.
    if (NPGUIWindow* waiting = FindOpenPage<NPGUIWindow>(PT_WAITING))
        waiting->Hide(false);
}

} // namespace Lumora
