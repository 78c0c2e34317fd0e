/*
 * Opens the item selection page for the current mode and leads from it to a game screen or back.
 * The parent window kept by InitItemSelectUI decides the way out: RemoveSelf shows that window
 * again, or enters the main menu when there is none. The page belongs to the registry, so this
 * component only binds to it in OnFinalize and unbinds in its destructor.
 */
#include "ItemSelectUI.h"

#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameData.h"
#include "GameEvents.h"
#include "ItemData.h"
#include "ItemSelectUIImp.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ShellNavigation.h"
#include "SoundManager.h"
#include "SplashUIImp.h"

namespace Lumora {

const Vezaz::RTTI ItemSelectUI::sRTTI("ItemSelectUI", &GameUIComponent::sRTTI);

namespace {
constexpr int kItemSelectQuick = 1;
constexpr int kItemSelectEndless = 2;
// Item mode fields: quick only, endless only, both.
constexpr uint32_t kItemSelectQuickOnly = 0;
constexpr uint32_t kItemSelectEndlessOnly = 1;
constexpr uint32_t kItemSelectBothModes = 2;

bool ItemSelectUsable(const ItemInfo& item, int mode)
{
    // An item marked 1 passes only in mode 2 and one marked 0 only in mode 1, while one marked 2
    // passes in both.
    return item.gameModeType == kItemSelectBothModes ||
           (item.gameModeType == kItemSelectQuickOnly && mode == kItemSelectQuick) ||
           (item.gameModeType == kItemSelectEndlessOnly && mode == kItemSelectEndless);
}
} // namespace

ItemSelectUI::~ItemSelectUI()
{
    // The page can outlive this component, so its pointer back must be cleared here or it would
    // dangle.
    if (m_pPage != nullptr)
        m_pPage->SetComponent(nullptr);
}

void ItemSelectUI::OnFinalize()
{
    GameUIComponent::OnFinalize();
    NPGUIWindow* window = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_ITEM_SELECT, true) : nullptr;
    m_pPage = dynamic_cast<ItemSelectUIImp*>(window);
    if (m_pPage == nullptr)
        return;
    m_pPage->SetComponent(this);
    m_pPage->SetVisible(true);
}

void ItemSelectUI::OnEvent(Vezaz::Event* event)
{
    GameUIComponent::OnEvent(event);
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_PAGE)
        return;
    if (event->type == EVENT_CURRENCY_CHANGED && m_pPage != nullptr) {
        event->Heard();
        m_pPage->UpdatePlayerInfoUI();
    } else if (event->type == EVENT_REOPEN_ITEM_SELECT) {
        event->Heard();
        // Reopening passes no parent, so a calling window kept earlier is forgotten and leaving
        // then goes to the main menu. It passes no confirm callback either.
        InitItemSelectUI(nullptr, nullptr, nullptr, false);
    }
}

void ItemSelectUI::InitItemSelectUI(ConfirmCallback callback, void* data, NPGUIWindow* parent, bool fromGame)
{
    m_pParent = parent;
    if (parent != nullptr) {
        if (parent->m_bVisible)
            parent->SetVisible(false);
    } else if (!fromGame && SoundManager::self != nullptr) {
        SoundManager::self->PlayBGM(owner, ITEM_SELECT_BGM);
    }

    const int mode = GameData::self != nullptr ? GameData::self->GetGameMode() : kItemSelectQuick;
    const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
    size_t usable = 0;
    // Each comparison adds 0 or 1. At level 5, items for both modes that unlock at 3, 5 and 8 give
    // a count of 2, and the entries below get the indexes 0 and 1.
    if (ItemData::self != nullptr)
        for (const ItemInfo& item : ItemData::self->GetItems())
            usable += level >= item.unlockLevel && ItemSelectUsable(item, mode);
    m_IntroEntries.assign(usable, ItemIntroData());
    for (size_t i = 0; i < usable; ++i)
        m_IntroEntries[i].index = int(i);

    if (m_pPage == nullptr)
        return;
    m_pPage->SetVisible(true);
    m_pPage->BringToFront();
    m_pPage->InitItemSelectUI();
    // The page receives the address of the member list, so the list is filled before this call and
    // must stay alive while the page reads it.
    m_pPage->SetItemIntroData(&m_IntroEntries);
    m_pPage->SetItemSelectOKFunc(callback, data);
}

void ItemSelectUI::StartGame()
{
    if (GameData::self == nullptr)
        return;
    const int mode = GameData::self->GetGameMode();
    if (mode == kItemSelectEndless)
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_GAME_ENDLESS);
    else if (mode == kItemSelectQuick)
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_GAME_QUICK);
}

void ItemSelectUI::RemoveSelf()
{
    // The page is only moved behind the others, not deleted.
    if (m_pPage != nullptr)
        m_pPage->BringToBack();
    if (m_pParent == nullptr) {
        // The main screen keeps the music that plays now.
        if (SoundManager::self != nullptr)
            SoundManager::self->SetEnableStopBGMWhenDestroyEntity(owner, false);
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
        return;
    }
    if (!m_pParent->m_bVisible)
        m_pParent->SetVisible(true);
    // The main menu is looked up without being created, and SetShow runs only when it is the very
    // window that opened this page.
    if (PanelCenter::self != nullptr)
        if (auto* splash = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, false));
            splash != nullptr && splash == m_pParent)
            splash->SetShow();
}

} // namespace Lumora
