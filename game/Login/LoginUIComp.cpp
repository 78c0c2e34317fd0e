/*
 * Runs the login screen: it owns the course of a login, while the page shows it and the platform
 * bridge, the account login service and the update service do the work. OnFinalize makes the page,
 * or skips it in offline play. Login results come back through callbacks, and GotoSplash and
 * GotoGame then choose between main menu, quick game, tutorial, login reward and top ten. The
 * page, the services, timers and boxes all hold pointers to this component or its page, so
 * OnDestroy, PageGone and the destructor detach them before those objects go.
 */
#include "LoginUIComp.h"

#include "BGVisual.h"
#include "DeploySettings.h"
#include "Entity.h"
#include "EntityManager.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "KestrelPlatformUtil.h"
#include "LoginGUIImpl.h"
#include "LoginRewardUIImp.h"
#include "GameBox.h"
#include "NPGUIWindow.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPGUIMsg.h"
#include "NPIOSLoginService.h"
#include "PairlinkConfig.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ResourceUpdateService.h"
#include "RandomGenerator.h"
#include "ServerListDB.h"
#include "ShellNavigation.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "SystemUtil.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "TopTenUIImp.h"
#include "TutorialManager.h"

namespace Lumora {

namespace {
// Set by OnFinalize once the page exists, and cleared only by the component it points to, so an
// old component going away late does not unset its successor.
LoginUIComp* s_pActive = nullptr;
// The longest guest result a box shows, bytes.
constexpr size_t kGuestResultBytes = 512;
} // namespace

// Hands the update service's answers to the login page. The page is
// replaced or cleared only while the service holds no call in progress
// (SetCallback waits), and the install answers, which arrive on the
// download's thread, only set the page's flags.
class LoginUpdateLink : public ResourceUpdateServiceCallback
{
public:
    // The page is not owned and not checked for null in the calls below, so the link must be
    // released before the page is deleted.
    explicit LoginUpdateLink(LoginGUIImpl* page) : m_pPage(page) {}

    void ResourceUpdateSuccess() override { m_pPage->ResourceUpdateSuccess(); }
    void ResourceUpdateFailure(ResourceUpdateError error) override { m_pPage->ResourceUpdateFailure(error); }
    void RequestUpdateInfoSuccess(const UpdateInfo& info) override
    {
        LoginUpdateInfo answer;
        answer.type = info.type;
        // The service sends a number; anything but 0 lets the player decline the update.
        answer.allowed = info.skippable != 0;
        answer.totalSize = info.totalSize;
        answer.packageName = info.fileName;
        answer.secondListEmpty = info.secondList.empty();
        m_pPage->RequestUpdateInfoSuccess(answer);
    }
    void RequestUpdateInfoFailure(RequestUpdateInfoError error) override { m_pPage->RequestUpdateInfoFailure(error); }

private:
    LoginGUIImpl* m_pPage;
};

bool LoginUIComp::s_bSecondList = false;
// Becomes true after the first CreateSystemFont, whether or not the font could be made, so that
// IsSystemFontReady stops holding back the logo.
bool LoginUIComp::s_bSystemFontSettled = false;

void LoginUIComp::ResetStatics()
{
    s_bSecondList = false;
    s_bSystemFontSettled = false;
}

LoginUIComp::LoginUIComp() = default;

// Takes back every pointer handed out, also when OnDestroy has already run; the steps it repeats
// then find nothing left to do.
LoginUIComp::~LoginUIComp()
{
    ReleaseUpdateLink();
    if (m_pLoginPage != nullptr)
        MessageBoxUI::CloseBoxesIn(m_pLoginPage);
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    // PeekInstance keeps the teardown from starting the SDK just to clear a callback. The
    // comparison leaves the callback alone when another component has since taken it.
    if (NPIOSLoginService* service = NPIOSLoginService::PeekInstance())
        if (service->GetCallBack() == this)
            service->SetCallBack(nullptr);
    if (s_pActive == this)
        s_pActive = nullptr;
    // GameData received this pointer from StartPreloadingAfterLoginSuc or WaitUntilTopTenDataOK
    // and must not use it once the component is gone.
    if (GameData::self != nullptr)
        GameData::self->ForgetLoginPage(this);
}

LoginUIComp* LoginUIComp::GetActive()
{
    return s_pActive;
}

void LoginUIComp::OnFinalize()
{
    GameUIComponent::OnFinalize();
    DeploySettings::EnsureLoaded();
    m_bPlayOffline = DeploySettings::GetInt(SETTING_PLAY_OFFLINE, 0) != 0;
    // Offline play makes no page and leaves s_pActive unset; both preloads start at once, with the
    // offline flag set between them. GotoSplash then leads straight to the main menu.
    if (m_bPlayOffline) {
        if (GameData::self == nullptr)
            return;
        GameData::self->StartPreloading();
        if (PairlinkConfig::self != nullptr)
            PairlinkConfig::self->SetOffline(true);
        GameData::self->StartPreloadingAfterLoginSuc(this);
        return;
    }
    Show();
    // Must come before Init: the page's calls through LoginPageLinks reach the game by way of the
    // active component.
    s_pActive = this;
    if (m_pLoginPage != nullptr)
        m_pLoginPage->Init();
    // PlayBGM starts the music on this entity and removes the entity right after, so the music
    // must not stop along with it.
    if (SoundManager::self != nullptr)
        SoundManager::self->SetEnableStopBGMWhenDestroyEntity(GetOwner(), false);
}

void LoginUIComp::Show()
{
    // The cast gives null when CreateInstance returns some other page type, which is why the other
    // methods check m_pLoginPage before using it. A second call reuses the existing page.
    if (m_pLoginPage == nullptr)
        m_pLoginPage = NPObjectRef::DynamicCast<LoginGUIImpl>(LoginGUIDesign::CreateInstance());
    if (m_pLoginPage == nullptr)
        return;
    m_pLoginPage->SetVisible(true);
}

void LoginUIComp::OnDestroy()
{
    GameUIComponent::OnDestroy();
    ReleaseUpdateLink();
    // The member is emptied before the page is touched, so a PageGone that arrives for this page
    // finds no match and does nothing. The update link is already released by then, since it still
    // points to the page.
    if (LoginGUIImpl* page = std::exchange(m_pLoginPage, nullptr)) {
        // Its boxes would call this component back.
        MessageBoxUI::CloseBoxesIn(page);
        page->SetVisible(false);
        // The delete is posted as a message rather than done here, so the desktop disposes of the
        // page when it handles that message.
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(page, NPGUIMsg::kDelete));
    }
    if (NPIOSLoginService* service = NPIOSLoginService::PeekInstance())
        if (service->GetCallBack() == this)
            service->SetCallBack(nullptr);
    if (s_pActive == this)
        s_pActive = nullptr;
}

void LoginUIComp::PageGone(LoginGUIImpl* page)
{
    // Only the current page counts; news of an earlier page must not drop the link and pointer of
    // the one now shown.
    if (page != m_pLoginPage)
        return;
    ReleaseUpdateLink();
    m_pLoginPage = nullptr;
}

void LoginUIComp::ReleaseUpdateLink()
{
    if (!m_pUpdateLink)
        return;
    // The service must let go of the link before it is freed. A callback that is not this link
    // belongs to someone else and stays.
    if (ResourceUpdateService* service = ResourceUpdateService::PeekInstance())
        if (service->GetCallback() == m_pUpdateLink.get())
            service->SetCallback(nullptr);
    m_pUpdateLink.reset();
}

// ---------------------------------------------------------------- the page's operations

bool LoginUIComp::IsInSplash() const
{
    return m_pLoginPage != nullptr && m_pLoginPage->IsInSplash();
}

void LoginUIComp::SetLoginFailed(int result, const char* text)
{
    // The page takes a short, so only results within 16 bits arrive unchanged; its own named
    // results, 9 to 46, do.
    if (m_pLoginPage != nullptr)
        m_pLoginPage->SetLoginFailed(static_cast<short>(result), text);
}

void LoginUIComp::SetEnterGameFailed(int result)
{
    if (m_pLoginPage != nullptr)
        m_pLoginPage->SetEnterGameFailed(static_cast<short>(result));
}

void LoginUIComp::ShowLoading()
{
    if (m_pLoginPage != nullptr)
        m_pLoginPage->ShowLoading();
}

void LoginUIComp::ShowInitLayout()
{
    if (m_pLoginPage != nullptr)
        m_pLoginPage->ShowInitLayout();
}

void LoginUIComp::DoAfterAnimFinish()
{
    if (m_pLoginPage != nullptr)
        m_pLoginPage->DoAfterAnimFinish();
}

void LoginUIComp::DoAfterSelectService()
{
    // The same page call that ShowInitLayout ends in, so choosing a server leads back to the
    // layout before the login.
    if (m_pLoginPage != nullptr)
        m_pLoginPage->BeforeLogin();
}

// ---------------------------------------------------------------- logins

void LoginUIComp::LoginPlatform(int platform)
{
    KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns();
    if (bridge == nullptr)
        return;
    LoginRet record;
    // A record of another platform is logged out first. With platform 2 on record, a login for 1
    // logs out and then logs in; with 1 on record it logs in directly. No record, 0, also takes
    // the logout.
    if (bridge->GetPlatformRecord(record) != platform)
        bridge->LogoutPlatform();
    bridge->LoginPlatform(platform);
}

void LoginUIComp::Login(const std::string& account, const std::string& password)
{
    std::string typedAccount = account;
    std::string typedPassword = password;
#ifndef NDEBUG
    // Debug and test builds only: an empty form logs in with the
    // deployment's test account.
    if (typedAccount.empty()) {
        typedAccount = DeploySettings::GetString(SETTING_TEST_ACCOUNT);
        typedPassword = DeploySettings::GetString(SETTING_TEST_PASSWORD);
    }
#endif
    m_strAccount = typedAccount;
    NPIOSLoginService* service = NPIOSLoginService::GetInstance();
    if (service != nullptr) {
        // The callback is set before the login starts so that its answer finds this component.
        // GetInstance makes the service on the first login.
        service->SetCallBack(this);
        const auto appId = static_cast<unsigned int>(DeploySettings::GetInt(SETTING_APP_ID));
        service->Login(typedAccount.c_str(), typedPassword.c_str(), appId);
    }
    if (m_pLoginPage != nullptr)
        m_pLoginPage->ShowLoading();
}

void LoginUIComp::CommitVerifyCode(const std::string& code)
{
    // A verification picture can only come from a service that a Login has made, so peeking is
    // enough here; without one the code goes nowhere.
    if (NPIOSLoginService* service = NPIOSLoginService::PeekInstance())
        service->CommitVerifyCode(code.c_str());
    if (m_pLoginPage != nullptr)
        m_pLoginPage->ShowLoading();
}

void LoginUIComp::RefreshVerifyCode()
{
    if (NPIOSLoginService* service = NPIOSLoginService::PeekInstance())
        service->RefreshVerifyCodeImage();
}

void LoginUIComp::LoginSuccess(unsigned int, unsigned char*, int)
{
    // The account and signature are not needed here; passing true makes GotoSplash start the
    // preload that follows a login.
    GotoSplash(true);
}

void LoginUIComp::LoginFailed(int, char const* text)
{
    if (m_pLoginPage != nullptr)
        m_pLoginPage->LoginFailure(text);
}

void LoginUIComp::ShowVerifyCodeImage(unsigned char* png, int length)
{
    if (m_pLoginPage != nullptr)
        m_pLoginPage->ShowVerifyCodeImage(png, length);
}

// ---------------------------------------------------------------- after the login

void LoginUIComp::GotoSplash(bool afterLogin)
{
    // The order of the tests matters: offline play wins over everything, and a guest goes to the
    // quick game without the preload that follows a login.
    if (m_bPlayOffline) {
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
        return;
    }
    if (PlayerData::self != nullptr && PlayerData::self->IsGuest()) {
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_GAME_QUICK);
        return;
    }
    if (afterLogin && GameData::self != nullptr) {
        GameData::self->StartPreloadingAfterLoginSuc(this);
        // While the preload is still running the screen stays as it is. A later call with false
        // skips this block and goes on below.
        if (!GameData::self->IsPreloadingEnd())
            return;
    }
    // A visible page past its logo shows the success first; with no page, or while it reports the
    // splash, the game is entered directly.
    if (m_pLoginPage != nullptr && !m_pLoginPage->IsInSplash())
        m_pLoginPage->SetLoginSuc();
    else
        GotoGame();
}

void LoginUIComp::InitSound()
{
    GameSave* save = GameSave::self;
    SoundManager* sound = SoundManager::self;
    if (save == nullptr || sound == nullptr)
        return;
    // Only a stored 0 means off. A missing key reads as -1, which turns the music on and is saved
    // as 1, so the next start finds a definite value. The effects below follow the same rule.
    const bool music = save->GetInt(SoundManager::SAVE_KEY_MUSIC, -1) != 0;
    sound->SetSoundBGMOnOff(music);
    save->SetInt(SoundManager::SAVE_KEY_MUSIC, music ? 1 : 0);
    const bool effects = save->GetInt(SoundManager::SAVE_KEY_EFFECTS, -1) != 0;
    sound->SetSoundEffectOnOff(effects);
    save->SetInt(SoundManager::SAVE_KEY_EFFECTS, effects ? 1 : 0);
}

void LoginUIComp::GotoGame()
{
    InitSound();
    GameData* data = GameData::self;
    // No reward is due below day 1. Missing game data takes this branch too, which is why data can
    // be used unchecked in the else branch.
    if (data == nullptr || data->GetLoginRewardDay() < 1) {
        const bool tutorialDone = TutorialManager::self != nullptr && TutorialManager::self->GetTutorialSingleBit(0);
        const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 1;
        // The tutorial runs only for a level 1 player whose bit 0 is unset. Level 5 with the bit
        // unset passes it by, as does level 1 with the bit set; without player data the level
        // counts as 1.
        if (tutorialDone || level != 1) {
            // A ranking-first login shows the top ten once its list is in;
            // the login page stays under it until then.
            if (data != nullptr && data->IsRankSerail()) {
                data->WaitUntilTopTenDataOK(this, &LoginUIComp::TopTenCallbackFunc);
                // The flag is used up here, so the next GotoGame takes the leave animation instead
                // of waiting for the list again. The music timer below is skipped, as
                // TopTenCallbackFunc starts its own.
                data->SetIsRankSerail(false);
                return;
            }
            if (m_pLoginPage != nullptr)
                m_pLoginPage->ShowLeaveAnim();
            // Neither this return nor the one above reaches the music timer; on this path the
            // page's animation leads on to EnterSplash.
            TexturesAfterLogin();
            return;
        }
        if (data != nullptr)
            data->SetIsRankSerail(false);
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_TUTORIAL);
    } else {
        if (PanelCenter::self != nullptr)
            if (auto* reward = dynamic_cast<LoginRewardUIImp*>(PanelCenter::self->GetPanel(PT_LOGIN_REWARD, true))) {
                reward->RefreshUI();
                reward->BringToFront();
                reward->Show(true);
            }
        // Clearing the day keeps a second GotoGame from showing the same reward again.
        data->SetLoginRewardDay(0);
    }
    // Reached after the tutorial or the reward. The timer is bound to this component, and the
    // destructor removes it if the component goes first.
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(PLAY_BGM_DELAY, this, &LoginUIComp::PlayBGM);
}

void LoginUIComp::TopTenCallbackFunc(void* context)
{
    if (PanelCenter::self != nullptr)
        if (auto* topTen = dynamic_cast<TopTenUIImp*>(PanelCenter::self->GetPanel(PT_TOP_TEN, true)))
            topTen->ShowTopTen();
    // The music starts on the login entity only while that component is
    // still the one waiting; a component gone meanwhile is not touched.
    LoginUIComp* component = GetActive();
    // The context is only compared, never dereferenced, since it may point to a component that no
    // longer exists.
    if (component != nullptr && component == context && TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(PLAY_BGM_DELAY, component, &LoginUIComp::PlayBGM);
}

void LoginUIComp::PlayBGM()
{
    Vezaz::Entity* entity = GetOwner();
    if (SoundManager::self != nullptr)
        SoundManager::self->PlayBGM(entity, 0);
    // Removing the entity ends the login screen and may take this component with it, so it comes
    // last, after the music has started.
    if (entity != nullptr && Vezaz::EntityManager::self != nullptr)
        Vezaz::EntityManager::self->RemoveEntity(entity->id);
}

void LoginUIComp::EnterSplash()
{
    // The login textures go once the main menu is up; the timer belongs to
    // the texture phases, which outlive this entity.
    if (TimerManager::self != nullptr && TextureManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(CLEAR_TEXTURE_DELAY, TextureManager::self, &TextureManager::Login);
    Vezaz::Entity* entity = GetOwner();
    if (entity != nullptr && Vezaz::EntityManager::self != nullptr)
        Vezaz::EntityManager::self->RemoveEntity(entity->id);
    // Uses nothing of this component, which may be gone once its entity has been removed above.
    ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
}

// ---------------------------------------------------------------- the page's links

int LoginUIComp::GetPlatformRecord() const
{
    KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns();
    LoginRet record;
    // The bridge also fills in the record, but only the returned platform number matters here; no
    // bridge reads as 0, none recorded.
    return bridge != nullptr ? bridge->GetPlatformRecord(record) : 0;
}

bool LoginUIComp::HasInstalled(int platform) const
{
    KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns();
    return bridge != nullptr && bridge->HasInstalled(platform);
}

void LoginUIComp::SetGuest(bool guest)
{
    if (PlayerData::self != nullptr)
        PlayerData::self->SetGuest(guest);
}

bool LoginUIComp::SelectPlatformServer(int platform)
{
    ServerListDB* servers = ServerListDB::self;
    if (servers == nullptr)
        return false;
    // Only platform 2 picks the Mivo entry; any other number gets the Tessel one.
    const ServerConfigData* entry = platform == LoginGUIImpl::PLATFORM_MESSAGING_APP ? servers->GetMivoServerData()
                                                                                     : servers->GetTesselServerData();
    // Leaving here keeps the selected server, the offline flag and the network as they were.
    if (entry == nullptr)
        return false;
    servers->SetSelectServerData(entry);
    if (PairlinkConfig::self != nullptr)
        PairlinkConfig::self->SetOffline(false);
    // Comes last, so that the network restarts with the new entry selected and the offline flag
    // already cleared.
    ShellNavigation::Get().RestartNetwork();
    return true;
}

bool LoginUIComp::RequestUpdateInfo(LoginGUIImpl& page)
{
    // The offline flag is cleared even when no server entry is found and the query fails below.
    if (PairlinkConfig::self != nullptr)
        PairlinkConfig::self->SetOffline(false);
    const ServerConfigData* server = ServerListDB::self != nullptr ? ServerListDB::self->GetTesselServerData() : nullptr;
    if (server == nullptr)
        return false;
    // The old link goes before the new one is made, so the service never keeps a callback that the
    // assignment below would free.
    ReleaseUpdateLink();
    ResourceUpdateService* service = ResourceUpdateService::GetInstance();
    service->Init(NPHostInfo(server->updateHost.c_str(), server->updatePort, UPDATE_CONNECT_TIMEOUT),
                  ShellNavigation::Get().GameVersion());
    m_pUpdateLink = std::make_unique<LoginUpdateLink>(&page);
    // The callback must be in place before the query starts, or an early answer would find no
    // receiver. The link holds the page's address, so PageGone and OnDestroy release it.
    service->SetCallback(m_pUpdateLink.get());
    service->RequestUpdateInfo();
    return true;
}

void LoginUIComp::StartUpdateResource()
{
    ResourceUpdateService::GetInstance()->StartUpdateResource();
}

float LoginUIComp::GetUpdateProgress() const
{
    // Peeking lets the progress be read at any time without making a service; with none it is 0.
    ResourceUpdateService* service = ResourceUpdateService::PeekInstance();
    return service != nullptr ? service->GetUpdateProgress() : 0.0f;
}

void LoginUIComp::IgnoreCurrentUpdate()
{
    ResourceUpdateService::GetInstance()->IgnoreCurrentUpdate();
}

void LoginUIComp::OpenWebView(const std::string& url)
{
    SystemUtil::OpenWebView(url);
}

bool LoginUIComp::IsCustomerModeShow() const
{
    return GameSave::self != nullptr && GameSave::self->IsCustomerModeShow();
}

void LoginUIComp::StartPreloading()
{
    if (GameData::self != nullptr)
        GameData::self->StartPreloading();
}

bool LoginUIComp::IsPreloadingEnd() const
{
    return GameData::self != nullptr && GameData::self->IsPreloadingEnd();
}

void LoginUIComp::StartPreloadingAfterLogin()
{
    if (GameData::self != nullptr)
        GameData::self->StartPreloadingAfterLoginSuc(this);
}

bool LoginUIComp::IsSystemFontReady() const
{
    return s_bSystemFontSettled || SystemUtil::IsSystemFontReady();
}

void LoginUIComp::CreateSystemFont()
{
    std::string path;
    bool ready = SystemUtil::CreateSystemFont(LoginGUIImpl::SYSTEM_FONT, path);
    if (!ready) {
        // The logo waits for the font; a font the system lacks would hold
        // it forever, so the file is waited for here (as the start-up does)
        // and, when it cannot be made, the engine keeps its system font.
        SystemUtil::ShutDown();
        ready = SystemUtil::IsSystemFontReady();
    }
    // The path is handed to the engine only when the font is ready, so a failed creation leaves
    // the system font in use.
    if (ready)
        NPConfig::ReplaceSysFont(0, path);
    s_bSystemFontSettled = true;
}

void LoginUIComp::PlayLogoSound()
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(GetOwner(), SoundManager::LOGO_SOUND, false);
}

void LoginUIComp::StopAllSoundEffects()
{
    if (SoundManager::self != nullptr)
        SoundManager::self->StopAllSoundEffect();
}

BGVisual* LoginUIComp::Background() const
{
    Vezaz::Entity* entity = GetOwner();
    // Gives null without an owner, without a visual component, or when that component is not a
    // BGVisual; the three background calls below then do nothing.
    return entity != nullptr ? dynamic_cast<BGVisual*>(entity->GetComponent(LumoraVisualComponent::FAMILY)) : nullptr;
}

void LoginUIComp::StartBackground()
{
    if (BGVisual* background = Background())
        background->SetPlay();
}

void LoginUIComp::PlayBackgroundAfterLogo()
{
    if (BGVisual* background = Background())
        background->SetPlayAfterLogo();
}

void LoginUIComp::DisableBackgroundShowButton()
{
    if (BGVisual* background = Background())
        background->DisableShowButton();
}

void LoginUIComp::TexturesBeforeLogin()
{
    if (TextureManager::self != nullptr)
        TextureManager::self->BeforeLogin();
}

void LoginUIComp::TexturesAfterLogin()
{
    if (TextureManager::self != nullptr)
        TextureManager::self->AfterLogin();
}

void LoginUIComp::RenderOnce()
{
    // The page is drawn before the render step is cleared; the other way round, what the drawing
    // adds to the step would be left in it.
    if (m_pLoginPage != nullptr)
        m_pLoginPage->Render();
    if (NP2DSRenderStep::sInstance != nullptr)
        NP2DSRenderStep::sInstance->Clear();
}

void LoginUIComp::ShowMessageBox(const std::string& text, std::function<void()> confirmed)
{
    // The box reports back with only the component's pointer and a result, so the function to run
    // is kept in the component until OnBoxAnswer takes it.
    m_BoxConfirmed = std::move(confirmed);
    ShowGameBox(m_pLoginPage, std::string(), text, this, &LoginUIComp::OnBoxAnswer, BOX_ONE_BUTTON);
}

void LoginUIComp::OnBoxAnswer(void* component, int result, void*)
{
    // A component that goes closes its page's boxes first, so the box's
    // component is alive here; it may since have shown another box.
    auto* self = static_cast<LoginUIComp*>(component);
    if (self == nullptr || result != MessageBoxUI::RESULT_CONFIRM || !self->m_BoxConfirmed)
        return;
    // Taken out and cleared before the call, because the function may show another box and store
    // its own confirmation; clearing afterwards would wipe that one. A moved-from function is not
    // sure to be empty, hence the explicit null.
    std::function<void()> confirmed = std::move(self->m_BoxConfirmed);
    self->m_BoxConfirmed = nullptr;
    confirmed();
}

std::string LoginUIComp::GetText(int id) const
{
    return GetTranslation(static_cast<unsigned long>(id));
}

std::string LoginUIComp::TakeGuestResultText()
{
    const int score = PlayerData::self != nullptr ? PlayerData::self->TakeGuestScore() : -1;
    // A negative score means there is nothing to tell. A score of 0 is a real result and still
    // gets its text.
    if (score < 0)
        return std::string();
    return FormatText(GetTranslation("guest_result"), {NumberFormat(score)}, kGuestResultBytes);
}

int LoginUIComp::Random(int bound)
{
    return RandomGenerator::Rand(bound);
}

} // namespace Lumora
