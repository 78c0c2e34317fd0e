/*
 * Creates screen entities by name and hands each its parameters. Immediate screens go through
 * CreateScreen and the wrapper's own Init method. Deferred ones store a code with SetPending, and
 * Update takes it up on its next call. An undelayed code resets the world, builds and broadcasts
 * within that one update; a delayed one is finished by CheckLoading, which builds in the following
 * update and broadcasts in the one after. There is room for one pending code, so a later request
 * replaces an earlier one.
 */
#include "LumoraLoader.h"

#include "Debug.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameAIComponent.h"
#include "GameData.h"
#include "LoginUIComp.h"
#include "LoginNM.h"
#include "ItemSelectUI.h"
#include "AboutUI.h"
#include "AchieveRankUI.h"
#include "InformationUI.h"
#include "LBSUI.h"
#include "BoardUI.h"
#include "FlowUI.h"
#include "FriendInvitationUI.h"
#include "GMUI.h"
#include "MailHeartUI.h"
#include "OptionUI.h"
#include "QAUI.h"
#include "ShopUI.h"
#include "TutorialUI.h"
#include "SplashUI.h"
#include "PairlinkConfig.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "World.h"

namespace Lumora {

// The names used below reach the entity manager as they stand, so a changed spelling no longer
// finds its template. Static initialisers in other source files must not read these strings, since
// they may run before the strings are constructed.
const std::string LumoraLoader::SPLASH = "Splash";
const std::string LumoraLoader::PAIRLINK_QUICK = "PairlinkQuick";
const std::string LumoraLoader::PAIRLINK_ENDLESS = "PairlinkEndLess";
const std::string LumoraLoader::MULTI_MENU = "MultiMenu";
const std::string LumoraLoader::MULTI_PLAYER_RESULT = "MultiPlayerResult";
const std::string LumoraLoader::MULTI_PLAYER_SCORE = "MultiPlayerScore";
const std::string LumoraLoader::FRIEND_INVITATION = "FriendInvitation";
const std::string LumoraLoader::OPTION = "Option";
const std::string LumoraLoader::ITEM_SELECT = "ItemSelect";
const std::string LumoraLoader::SHOP = "Shop";
const std::string LumoraLoader::LOGIN_ENTITY = "Login";
const std::string LumoraLoader::GM = "GM";
const std::string LumoraLoader::QA = "QA";
const std::string LumoraLoader::Board = "Board";
const std::string LumoraLoader::FLOW = "Flow";
const std::string LumoraLoader::TUTORIAL = "Tutorial";
const std::string LumoraLoader::MAIL_HEART = "MailHeart";
const std::string LumoraLoader::INFORMATION = "Information";
const std::string LumoraLoader::LBS = "LBS";
const std::string LumoraLoader::ACHIEVE_RANK = "AchieveRank";
const std::string LumoraLoader::ABOUT = "About";

namespace {

// Mode numbers for PairlinkConfig and StartStage. They are separate from the LoadType codes: quick
// play is mode 1 but code 4, endless is mode 2 but code 5.
constexpr int kModeQuick = 1;
constexpr int kModeEndless = 2;
constexpr int kFirstStage = 1;

// The one name fills both arguments. The result is null without an entity manager, so a caller
// that uses the entity has to test it first.
Vezaz::Entity* CreateNamedEntity(const std::string& name)
{
    Vezaz::EntityManager* manager = Vezaz::EntityManager::self;
    return manager != nullptr ? manager->CreateEntity(name, name) : nullptr;
}

} // namespace

// Being defined here and not in the header, the template is instantiated by the calls further down
// in this source.
template <class Wrapper>
Wrapper* LumoraLoader::CreateScreen(const std::string& name)
{
    Vezaz::Entity* entity = CreateNamedEntity(name);
    if (entity == nullptr) {
        Debug::Trace("[LumoraLoader] no entity of template %s", name.c_str());
        return nullptr;
    }
    // The component is looked up by family, so the cast checks that it really is the wanted
    // wrapper. A null component passes through the cast as null and ends in the same trace.
    auto* wrapper = dynamic_cast<Wrapper*>(entity->GetComponent(Vezaz::GUIComponent::FAMILY));
    if (wrapper == nullptr)
        Debug::Trace("[LumoraLoader] entity %s has no %s", name.c_str(), Wrapper::sRTTI.GetName());
    return wrapper;
}

// The delay is also kept in m_bCurrentDelayed, from which Reload restores m_bLoading. Clearing
// m_bHalfLoaded makes a delayed request that arrives in the middle of another load begin with its
// own build step.
void LumoraLoader::SetPending(int code, bool delayed)
{
    Debug::Trace("[Enter LumoraLoader] %d\n", code);
    m_iPending = code;
    m_bCurrentDelayed = delayed;
    m_bLoading = delayed;
    m_bHalfLoaded = false;
}

void LumoraLoader::EnterSplash()
{
    SetPending(LT_Splash, false);
}

void LumoraLoader::EnterLoginAfter()
{
    SetPending(LT_LoginAfter, false);
}

void LumoraLoader::EnterItemSelect(ItemSelectCallback callback, void* context, NPGUIWindow* parent)
{
    if (parent != nullptr) {
        ShowItemSelect(callback, context, parent, false);
        return;
    }
    SetPending(LT_ItemSelect, true);
}

void LumoraLoader::EnterGameQuick()
{
    EnterGame(LT_GameQuick, kModeQuick);
}

void LumoraLoader::EnterGameEndless()
{
    EnterGame(LT_GameEndless, kModeEndless);
}

void LumoraLoader::EnterGame(int code, int mode)
{
    // A game may also start while playing without a server.
    const PlayerData* player = PlayerData::self;
    const bool offline = PairlinkConfig::self != nullptr && PairlinkConfig::self->IsOffline();
    // Online play needs a guest or a logged-in player. The test comes first, so a refused request
    // leaves the sounds, the mode and the pending code as they were. Offline play passes even
    // without PlayerData.
    if (!offline && (player == nullptr || (!player->IsGuest() && !player->IsLogin())))
        return;
    if (SoundManager::self != nullptr)
        SoundManager::self->LoadGameSoundFiles();
    if (PairlinkConfig::self != nullptr)
        PairlinkConfig::self->SetMode(mode);
    SetPending(code, true);
    if (GameData::self != nullptr)
        GameData::self->SetInGame(true);
    if (LoginNM::self != nullptr)
        LoginNM::self->ActiveAddFriendNotify();
}

// Queues the code that Update last took up, so the same screen is built again. While no screen has
// been taken up that code is LT_None, which Update treats as nothing pending.
void LumoraLoader::Reload()
{
    m_iPending = m_iCurrent;
    m_bLoading = m_bCurrentDelayed;
    m_bHalfLoaded = false;
}

void LumoraLoader::Update(float)
{
    if (m_iPending == LT_None) {
        CheckLoading();
        return;
    }
    // The pending code is cleared before the load. If building the screen requests another one,
    // that request stays in m_iPending for the next update instead of being wiped out here.
    m_iCurrent = m_iPending;
    m_iPending = LT_None;
    // A delayed load stops here for this update. After EnterGameQuick, the first update sets
    // m_iCurrent to 4 and returns, the second builds the game and sets m_bHalfLoaded, and the
    // third clears both flags and broadcasts.
    if (m_bLoading)
        return;
    // The reset has to come before the build, or it would act on a world that already holds the
    // new screen.
    if (World::self != nullptr)
        World::self->Reset();
    OnEventLoad();
    BroadcastScreenLoaded();
}

void LumoraLoader::CheckLoading()
{
    if (!m_bLoading)
        return;
    // Both flags are cleared before the broadcast. A listener that asks IsLoading then gets false,
    // and one that requests a new delayed screen keeps the m_bLoading that SetPending has just
    // set.
    if (m_bHalfLoaded) {
        m_bLoading = false;
        m_bHalfLoaded = false;
        BroadcastScreenLoaded();
        return;
    }
    // Set before the build, so that a request made while building can clear it again through
    // SetPending.
    m_bHalfLoaded = true;
    if (World::self != nullptr)
        World::self->Reset();
    OnEventLoad();
}

void LumoraLoader::BroadcastScreenLoaded()
{
    if (Vezaz::EntityManager::self == nullptr)
        return;
    Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
    Vezaz::EntityManager::self->OnEvent(&loaded);
}

void LumoraLoader::OnEventLoad()
{
    // A code without a case builds nothing. No outcome is returned, so the screen-loaded event
    // follows even when nothing was created.
    switch (m_iCurrent) {
    case LT_Splash: ShowSplash(); break;
    case LT_LoginAfter:
        // The same entity as in EnterLogin; the difference is that this path also takes the game
        // out of its in-game state, which EnterGame had set.
        CreateNamedEntity(LOGIN_ENTITY);
        if (GameData::self != nullptr)
            GameData::self->SetInGame(false);
        break;
    case LT_ItemSelect: ShowItemSelect(nullptr, nullptr, nullptr, false); break;
    case LT_GameQuick: LoadGame(PAIRLINK_QUICK, kModeQuick, "LumoraLoader::OnEventLoad LT_GameQuick"); break;
    case LT_GameEndless: LoadGame(PAIRLINK_ENDLESS, kModeEndless, "LumoraLoader::OnEventLoad LT_GameEndless"); break;
    default: break;
    }
}

void LumoraLoader::LoadGame(const std::string& name, int mode, const char* failure)
{
    // A game that cannot be built stops here: nothing of it may be used.
    Vezaz::Entity* entity = CreateNamedEntity(name);
    if (entity == nullptr) {
        Debug::Assert(false, failure);
        return;
    }
    // Only a GameAIComponent can start the stage. When the AI component is missing or of another
    // class, the entity has been created but no stage starts on it.
    auto* rules = dynamic_cast<GameAIComponent*>(entity->GetComponent(Vezaz::AIComponent::FAMILY));
    if (rules == nullptr) {
        Debug::Assert(false, failure);
        return;
    }
    // Without GameData the start byte is 0.
    const char startByte = GameData::self != nullptr ? static_cast<char>(GameData::self->GetStartGameByte()) : 0;
    rules->StartStage(mode, startByte, kFirstStage);
}

void LumoraLoader::EnterLogin()
{
    CreateNamedEntity(LOGIN_ENTITY);
}

void LumoraLoader::ShowSplash()
{
    // Without GameData the splash is set up for quick play, mode 1.
    if (SplashUI* wrapper = CreateScreen<SplashUI>(SPLASH))
        wrapper->InitSplashUI(GameData::self != nullptr ? GameData::self->GetGameMode() : kModeQuick);
}

void LumoraLoader::ShowItemSelect(ItemSelectCallback callback, void* context, NPGUIWindow* parent, bool flag)
{
    if (ItemSelectUI* wrapper = CreateScreen<ItemSelectUI>(ITEM_SELECT))
        wrapper->InitItemSelectUI(callback, context, parent, flag);
}

void LumoraLoader::EnterOption(NPGUIWindow* parent)
{
    if (OptionUI* wrapper = CreateScreen<OptionUI>(OPTION))
        wrapper->InitOptionUI(parent);
}

void LumoraLoader::EnterShop(short tab, NPGUIWindow* parent)
{
    if (ShopUI* wrapper = CreateScreen<ShopUI>(SHOP))
        wrapper->InitShopUI(tab, parent);
}

void LumoraLoader::EnterGM()
{
    // A deployment without the console makes no page; no entity either.
    if (!GMUIImp::IsAllowed())
        return;
    if (GMUI* wrapper = CreateScreen<GMUI>(GM))
        wrapper->InitGMUI();
}

void LumoraLoader::EnterQA(NPGUIWindow* parent, bool flag)
{
    if (QAUI* wrapper = CreateScreen<QAUI>(QA))
        wrapper->InitQAUI(parent, flag);
}

void LumoraLoader::EnterBoard()
{
    if (BoardUI* wrapper = CreateScreen<BoardUI>(Board))
        wrapper->InitBoardUI();
}

void LumoraLoader::EnterFlow()
{
    if (FlowUI* wrapper = CreateScreen<FlowUI>(FLOW))
        wrapper->InitFlowUI();
}

void LumoraLoader::EnterTutorial()
{
    if (TutorialUI* wrapper = CreateScreen<TutorialUI>(TUTORIAL))
        wrapper->InitTutorialUI();
}

void LumoraLoader::EnterMailHeart()
{
    if (MailHeartUI* wrapper = CreateScreen<MailHeartUI>(MAIL_HEART))
        wrapper->InitMailHeartUI();
}

void LumoraLoader::EnterInformation(const std::string& page)
{
    if (InformationUI* wrapper = CreateScreen<InformationUI>(INFORMATION))
        wrapper->InitInformationUI(page);
}

void LumoraLoader::EnterInformation(int page)
{
    if (InformationUI* wrapper = CreateScreen<InformationUI>(INFORMATION))
        wrapper->InitInformationUI(page);
}

void LumoraLoader::EnterLBS(bool flag)
{
    // InitLBSUI takes no arguments, so the flag travels through GameData and is stored before the
    // page is built.
    if (GameData::self != nullptr)
        GameData::self->SetEnterLBS(flag);
    Vezaz::Entity* entity = CreateNamedEntity(LBS);
    if (entity == nullptr) {
        Debug::Assert(false, "LumoraLoader::EnterLBS");
        return;
    }
    if (auto* wrapper = dynamic_cast<LBSUI*>(entity->GetComponent(Vezaz::GUIComponent::FAMILY)))
        wrapper->InitLBSUI();
}

void LumoraLoader::EnterAchieveRank(NPGUIWindow* parent)
{
    if (AchieveRankUI* wrapper = CreateScreen<AchieveRankUI>(ACHIEVE_RANK))
        wrapper->InitAchieveRankUI(parent);
}

void LumoraLoader::EnterAbout()
{
    if (AboutUI* wrapper = CreateScreen<AboutUI>(ABOUT))
        wrapper->InitAboutUI();
}

void LumoraLoader::EnterFriendInvitation()
{
    if (FriendInvitationUI* wrapper = CreateScreen<FriendInvitationUI>(FRIEND_INVITATION))
        wrapper->InitFriendInvitationUI();
}

} // namespace Lumora
