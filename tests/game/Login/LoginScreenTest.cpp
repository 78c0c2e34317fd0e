#include <png.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"

#include "BGVisual.h"
#include "AccountSdkOffline.h"
#include "DeploySettings.h"
#include "GameFixture.h"
#include "HeadlessGL.h"
#include "KestrelLoginFlow.h"
#include "KestrelPlatformUtil.h"
#include "LinuxPaths.h"
#include "LoginGUIDesign.h"
#include "LoginGUIImpl.h"
#include "LoginPageLinks.h"
#include "LoginUIComp.h"
#include "NP2DSActorRef.h"
#include "NP2DSLib.h"
#include "NP2DSTextureCache.h"
#include "NPGUIRemotePicture.h"
#include "NPTexture.h"
#include "SdkRunLoop.h"
#include "SharingUrlDispatcher.h"
#include "TesselApi.h"
#include "GameHelper.h"
#include "GameData.h"
#include "GameSave.h"
#include "LumoraVisualManager.h"
#include "NPIOSLoginService.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "MivoApiDatastore.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUILib.h"
#include "NPGUIPanel.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "TextFormat.h"
#include "ServerListDB.h"
#include "SoundManager.h"
#include "TesselApi.h"
#include "FakeAccountServer.h"
#include "FakeMivoSignOnApp.h"
#include "OpenApi.h"
#include "AtomicFile.h"
#include "FakeUpdateServer.h"
#include "LoopbackListener.h"
#include "NPGUILanguage.h"
#include "NPGUIMsg.h"
#include "NPGUIWindow.h"
#include "NPOwned.h"
#include "NPSocketManager.h"
#include "RUFileUtility.h"
#include "TestHttpServer.h"
#include "TestZip.h"

#include <fstream>
#include <iterator>
#include <thread>

using Lumora::BGVisual;
using Lumora::KestrelPlatformUtil;
using Lumora::LoginGUIImpl;
using Lumora::LoginUIComp;

namespace {

class RecordingFlow : public Lumora::KestrelLoginFlow
{
public:
    void PlatformLoginSuccess(LoginRet& ret) override { successes.push_back(ret.platform); }
    void PlatformLoginFailed(LoginRet& ret) override { failures.push_back(ret.flag); }
    void PlatformWakeup(WakeupRet&) override {}
    void PlatformShareSucceeded() override {}

    std::vector<int> successes;
    std::vector<int> failures;
};

// The real game in a fresh user folder with the GUI over the build's
// bundle, its login screen opened on the login road (not the offline one),
// and the platform bridge: no stored login, the chat app not installed, the
// messaging login answered by the local peer, results to a recording login flow.
class LoginScreenTest : public GameTest::GameFixture
{
protected:
    bool PlaysOffline() const override { return false; }

    void SetUp() override
    {
        // The update check asks a port where nothing listens, unless a test
        // names its own update server.
        if (updatePort == 0) {
            ASSERT_TRUE(refusing.Open(-1));
            updatePort = refusing.Port();
        }
        DeploySettings::Set("updateServer.host", "127.0.0.1");
        DeploySettings::Set("updateServer.port", updatePort);
        LoginGUIImpl::ResetStatics();
        LoginUIComp::ResetStatics();
        TesselApi::Reset();
        SharingUrlDispatcher::Reset();
        MivoApiDatastore::destroy();
        OpenApi::Reset();
        FakeMivoSignOnApp::KeepServicesLocal();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraPlatform::ResetInstance();
        LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
        LumoraAuthRecord::DeleteLoginRecord();
        KestrelPlatformUtil::DestroyIns();
        KestrelPlatformUtil::GetIns()->InitPlatform();

        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUILanguagePath = "Language/";
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        NPGUILib::Init();
        NP2DSLib::Init();
        GameFixture::SetUp();
        // In place of the login road's flow, which the game installs (and
        // removes with its ports when it goes).
        Lumora::KestrelLoginFlow::Install(&flow);
        for (int i = 0; i < 5 && LoginUIComp::GetActive() == nullptr; ++i)
            Loader().Update(0.03f);
        login = LoginUIComp::GetActive();
        ASSERT_NE(login, nullptr);
        page = login->GetLoginGUIImpl();
        ASSERT_NE(page, nullptr);
        background = dynamic_cast<BGVisual*>(login->GetOwner()->GetComponent(Lumora::LumoraVisualComponent::FAMILY));
        ASSERT_NE(background, nullptr);
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        NP2DSLib::ShutDown();
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
        KestrelPlatformUtil::DestroyIns();
        LumoraPlatform::ResetInstance();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraAuthRecord::DeleteLoginRecord();
        LoginGUIImpl::ResetStatics();
        LoginUIComp::ResetStatics();
        DeploySettings::Set("updateServer.host", nullptr);
        DeploySettings::Set("updateServer.port", nullptr);
    }
    // One frame of the screen: the visuals (the background), the GUI and the
    // sockets.
    void Frame(float dt = 0.1f)
    {
        Lumora::LumoraVisualManager::self->Update(dt);
        Lumora::LumoraVisualManager::self->Display();
        NPGUIDesktop::sInstance->Update(dt);
        NPSocketManager::Update(dt);
    }
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000)
    {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The page's update check has its answer.
    void SettleUpdateCheck()
    {
        ASSERT_TRUE(FramesUntil([&] { return page->GetStep() != LoginGUIImpl::STEP_UPDATE_CHECK; }));
    }
    // Past the logo, the account form filled in and sent.
    void SubmitTheAccountForm(const char* account, const char* password)
    {
        PassLogo();
        page->ShowLogin();
        page->m_pAccountEditBox->SetTextA(account);
        page->m_pPasswordEditBox->SetTextA(password);
        NPGUIEventArgs args(page->m_pLoginButton);
        page->m_pLoginButton->HandleEvent(NPGUIEvent::MouseClick, args);
    }
    // Past the logo and the update check, to the page's choice of login.
    void ReachTheLoginChoice()
    {
        PassLogo();
        page->BeforeLogin();
        SettleUpdateCheck();
    }
    void PassLogo()
    {
        for (int i = 0; i < 200 && !page->IsInSplash(); ++i)
            Frame();
        ASSERT_TRUE(page->IsInSplash());
    }
    static void Click(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIEventArgs args(control);
        control->HandleEvent(NPGUIEvent::ButtonClick, args);
    }

    LoopbackListener refusing;
    uint16_t updatePort = 0;
    // The visuals draw their layers.
    HeadlessGL gl{64, 64};
    RecordingFlow flow;
    LoginUIComp* login = nullptr;
    LoginGUIImpl* page = nullptr;
    BGVisual* background = nullptr;
};

TEST_F(LoginScreenTest, BackgroundOffersThePlatformsAfterTheLogoAndItsAction)
{
    EXPECT_FALSE(background->IsActive()) << "the background waits for the logo";
    ASSERT_NE(background->GetSplashActor(), nullptr);
    EXPECT_NE(background->GetSplashActor()->GetActor(), nullptr) << "the splash action of the bundle";
    PassLogo();
    EXPECT_TRUE(background->IsActive());
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_NONE) << "nothing is offered before the background's action";
    for (int i = 0; i < 100 && page->GetStep() == LoginGUIImpl::STEP_NONE; ++i)
        Frame();
    SettleUpdateCheck();
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS) << "no update server: the platforms";
    EXPECT_TRUE(page->m_pMivoLogin2_Button->m_bVisible) << "the chat app is missing: the second button only";
    EXPECT_FALSE(page->m_pMivoLogin_Button->m_bVisible);
    EXPECT_FALSE(page->m_pTesselLogin_Button->m_bVisible);
    EXPECT_TRUE(page->m_pTestgame_Button->m_bVisible) << "a first start offers the guest game";
    EXPECT_TRUE(page->m_pGuestHint_Label->m_bVisible);
}

// The menu's music starts with the background, after the logo.
TEST_F(LoginScreenTest, TheMenuMusicStartsAfterTheLogo)
{
    EXPECT_EQ(Lumora::SoundManager::self->GetCurrentBGM(), -1) << "the logo plays no music";
    PassLogo();
    for (int i = 0; i < 100 && !background->IsActive(); ++i)
        Frame();
    ASSERT_TRUE(background->IsActive());
    EXPECT_EQ(Lumora::SoundManager::self->GetCurrentBGM(), 0);
    EXPECT_EQ(PlayingMusic(), "Sound/main.ogg");
}

// The server's customer mode 0, kept by the save, takes the guest game off
// the platform buttons.
TEST_F(LoginScreenTest, NoGuestGameWhileTheSaveSaysCustomerModeZero)
{
    Lumora::GameSave::self->SaveNextTimeCustomerMode(0);
    ReachTheLoginChoice();
    ASSERT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_TRUE(page->m_pMivoLogin2_Button->m_bVisible);
    EXPECT_FALSE(page->m_pTestgame_Button->m_bVisible);
    EXPECT_FALSE(page->m_pGuestHint_Label->m_bVisible);
}

TEST_F(LoginScreenTest, MessagingButtonLogsInThroughTheBridgeOnItsServer)
{
    ReachTheLoginChoice();
    ASSERT_TRUE(page->m_pMivoLogin2_Button->m_bVisible);
    Click(page->m_pMivoLogin2_Button);
    // The local messaging app answers the app switch by URL.
    for (int i = 0; i < 4 && flow.successes.empty(); ++i)
        SdkRunLoop::Main().RunDue();
    EXPECT_EQ(flow.successes, std::vector<int>{kPlatformMivo}) << "the local messaging app signs in";
    EXPECT_TRUE(flow.failures.empty());
    ASSERT_NE(Lumora::ServerListDB::self, nullptr);
    EXPECT_EQ(Lumora::ServerListDB::self->GetSelectServerData(), Lumora::ServerListDB::self->GetMivoServerData());
    EXPECT_FALSE(background->IsShowButton()) << "a running login keeps the background from starting over";
    EXPECT_FALSE(page->m_pMivoLogin2_Button->m_bVisible);
}

// A login the bridge kept from last time is taken up again once the update
// check is done: no platform is offered, the kept platform signs in.
TEST_F(LoginScreenTest, AKeptLoginSignsInWithoutOfferingThePlatforms)
{
    LoginRet record;
    record.platform = kPlatformMivo;
    record.open_id = "kept";
    record.token = {{kTokenMivoAccess, "access", 0}, {kTokenMivoPay, "pay", 0}};
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
    ReachTheLoginChoice();
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_LOGIN);
    EXPECT_FALSE(page->m_pMivoLogin2_Button->m_bVisible);
    for (int i = 0; i < 4 && flow.successes.empty(); ++i)
        SdkRunLoop::Main().RunDue();
    EXPECT_EQ(flow.successes, std::vector<int>{kPlatformMivo});
}

// The bubble that comes in after the logo is the game's draw: with a seed
// whose first draw of three is the last, the last bubble comes in.
TEST_F(LoginScreenTest, TheBubbleAfterTheLogoIsTheGamesDraw)
{
    uint32_t seed = 1;
    for (; seed < 100; ++seed) {
        Lumora::RandomGenerator::Init(seed);
        if (Lumora::RandomGenerator::Rand(3) == 2)
            break;
    }
    ASSERT_LT(seed, 100u);
    Lumora::RandomGenerator::Init(seed);
    PassLogo();
    EXPECT_FALSE(page->m_ppaopao_Picture[0]->m_bVisible);
    EXPECT_FALSE(page->m_ppaopao_Picture[1]->m_bVisible);
    EXPECT_TRUE(page->m_ppaopao_Picture[2]->m_bVisible);
}

// Another login page made and gone (a layout loaded on its own) leaves the
// screen's page where it is: only its own page's end unbinds it.
TEST_F(LoginScreenTest, AnotherLoginPageGoneLeavesTheScreensPageBound)
{
    {
        NPOwned<NPGUIWindow> other = LoginGUIDesign::Create();
        ASSERT_NE(other.get(), nullptr);
        ASSERT_NE(other.get(), page);
    }
    EXPECT_EQ(login->GetLoginGUIImpl(), page);
}

// The screen's own page gone (deleted by the desktop) unbinds it: the
// screen asks nothing more of it and makes a new one when shown again.
TEST_F(LoginScreenTest, TheScreensOwnPageGoneUnbindsIt)
{
    page->SetVisible(false);
    NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(page, NPGUIMsg::kDelete));
    page = nullptr;
    Frame();
    EXPECT_EQ(login->GetLoginGUIImpl(), nullptr);
    EXPECT_FALSE(login->HasLoginPage());
    EXPECT_FALSE(login->IsInSplash());
    login->Show();
    page = login->GetLoginGUIImpl();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->m_bVisible);
}

TEST_F(LoginScreenTest, AccountFailureDuringTheLogoShowsAfterIt)
{
    login->LoginFailed(-1, "no ticket");
    EXPECT_FALSE(page->m_ppanel_PopupBox->m_bVisible);
    PassLogo();
    EXPECT_TRUE(page->m_ppanel_PopupBox->m_bVisible);
    EXPECT_EQ(page->m_plab_PopUpBox->GetTextA(), "no ticket");
}

TEST_F(LoginScreenTest, LoginTokenFailureBoxUsesTheLanguageTable)
{
    PassLogo();
    login->SetLoginFailed(45, "");
    ASSERT_NE(BoxProbe::Only(), nullptr);
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), "The server is full. Please try again later.");
    EXPECT_TRUE(BoxProbe::Press(0));
    SettleUpdateCheck();
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS) << "confirming starts the choice again";
}

// A w x h RGBA picture in PNG form.
std::vector<unsigned char> Png(int w, int h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    const std::vector<unsigned char> pixels(size_t(w) * h * 4, 0xA0);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

TEST_F(LoginScreenTest, VerificationPictureGoesIntoAPowerOfTwoTexture)
{
    PassLogo();
    page->ShowLogin();
    std::vector<unsigned char> png = Png(100, 30);
    ASSERT_FALSE(png.empty());
    login->ShowVerifyCodeImage(png.data(), static_cast<int>(png.size()));
    EXPECT_TRUE(page->IsVerificationShown());
    EXPECT_TRUE(page->m_ppan_Verification->m_bVisible);
    EXPECT_FALSE(page->m_ppan_Login->m_bVisible);
    const uint32_t id = page->m_pvc_pciture->GetTextureID();
    ASSERT_NE(id, NPGUIRemotePicture::kNoTexture);
    NPTexture* texture = NP2DSTextureCache::sInstance->GetTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 128u);
    EXPECT_EQ(texture->GetHeight(), 32u);
    EXPECT_EQ(page->m_pvc_pciture->GetSrcRT(), NPRect(0, 0, 100, 30));
}

TEST_F(LoginScreenTest, AccountFormStartsThePasswordLoginOfTheService)
{
    PointAccountSdkAtClosedPort();
    EXPECT_EQ(NPIOSLoginService::PeekInstance(), nullptr) << "nothing starts the SDK before a login";
    SubmitTheAccountForm("10001", "secret");
    NPIOSLoginService* service = NPIOSLoginService::PeekInstance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetCallBack(), login);
    EXPECT_TRUE(page->m_ppan_Loading->m_bVisible);
    EXPECT_FALSE(page->m_ppan_Login->m_bVisible);
    login->LoginFailed(-1, "no ticket");
    EXPECT_TRUE(page->m_ppan_Login->m_bVisible);
    EXPECT_EQ(page->m_plab_PopUpBox->GetTextA(), "no ticket");
    NPIOSLoginService::DestroyInstance();
}

// The account form's account and password go to the account service as
// typed: the login request names the typed account's number.
TEST_F(LoginScreenTest, AccountFormLogsInAsTheTypedAccount)
{
    FakeAccountServer accounts;
    ASSERT_TRUE(accounts.Start([](const FakeAccountServer::Request& request) {
        if (request.command == 0x811)
            return FakeAccountServer::Answer{FakeAccountServer::Action::Reply,
                                             FakeAccountServer::LoginReply(0, 0, {})};
        return FakeAccountServer::Answer{FakeAccountServer::Action::Silence, {}};
    }));
    PointAccountSdkAtClosedPort();
    for (const char* key : {"accountLogin.builtinHostPort", "accountLogin.defaultServerPort",
                            "accountLogin.fixedServerPort"})
        DeploySettings::Set(key, accounts.Port());
    SubmitTheAccountForm("10001", "secret");
    auto logins = [&] {
        std::vector<FakeAccountServer::Request> found;
        for (const FakeAccountServer::Request& request : accounts.Requests())
            if (request.command == 0x810)
                found.push_back(request);
        return found;
    };
    const bool sent = FramesUntil([&] {
        SdkRunLoop::Main().RunDue();
        return !logins().empty();
    });
    NPIOSLoginService::DestroyInstance();
    accounts.Stop();
    PointAccountSdkAtClosedPort();
    ASSERT_TRUE(sent) << "no login reached the account server";
    EXPECT_EQ(logins()[0].uin, 10001u);
    EXPECT_EQ(logins()[0].subCommand, 1) << "a login by number and password";
}

// With the chat app on the device both platforms are offered: the page
// asks through the game's links, which ask the screen and its bridge.
TEST_F(LoginScreenTest, AnInstalledChatAppOffersBothPlatforms)
{
    ASSERT_TRUE(SharingUrlDispatcher::SetHandler("vellum", [](const std::string&) {}));
    ReachTheLoginChoice();
    ASSERT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_TRUE(page->m_pMivoLogin_Button->m_bVisible);
    EXPECT_TRUE(page->m_pTesselLogin_Button->m_bVisible);
    EXPECT_FALSE(page->m_pMivoLogin2_Button->m_bVisible);
    SharingUrlDispatcher::RemoveHandler("vellum");
}

std::string BundleFile(const std::string& relative)
{
    std::ifstream in(LinuxPaths::Join(LinuxPaths::BundleDir(), relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The login page against the tests' update server and an HTTP server with
// one resource package: a language table with a text of ours and the login
// layout whose update button shows that text.
class LoginUpdateTest : public LoginScreenTest
{
protected:
    void SetUp() override
    {
        RUFileUtility::DeleteDirectoryRecusively(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
        ASSERT_TRUE(updates.Start());
        updatePort = updates.Port();
        std::string layout = BundleFile(LoginGUIDesign::LAYOUT_FILE);
        const std::string button = "<NPGUIButton Name=\"Update_Button\"";
        const size_t at = layout.find("<TextKey>ok</TextKey>", layout.find(button));
        ASSERT_NE(at, std::string::npos);
        layout.replace(at, 21, "<TextKey>update_now</TextKey>");
        std::string language = BundleFile("Language/Language.csv");
        ASSERT_FALSE(language.empty());
        language += "update_now,0,Get it now,Jetzt holen\n";
        const std::string zip =
            MakeTestZip({{"Language/Language.csv", language}, {LoginGUIDesign::LAYOUT_FILE, layout}});
        http.Route("/res/1.0.0.2.zip", TestHttpReply::Ok(zip, "application/zip"));
        packageSize = int(zip.size());
        updates.SetCatalogue({MakeUpdatePackage("1.0.0.2", zip, http.Url("/res/1.0.0.2.zip"))});
        LoginScreenTest::SetUp();
    }
    void TearDown() override
    {
        LoginScreenTest::TearDown();
        NPGUILanguage::ShutDown();
        NPGUILanguage::Init();
        RUFileUtility::DeleteDirectoryRecusively(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
    }

    FakeUpdateServer updates;
    TestHttpServer http;
    int packageSize = 0;
};

TEST_F(LoginUpdateTest, PageInstallsTheOfferedPackageAndTheGameReadsItsFiles)
{
    PassLogo();
    ASSERT_TRUE(FramesUntil([&] { return page->GetStep() == LoginGUIImpl::STEP_UPDATE_OFFERED; }));
    ASSERT_EQ(updates.Requests().size(), 1u);
    EXPECT_EQ(updates.Requests()[0].version, "1.0.0.1") << "the game's version from its bundle";
    EXPECT_TRUE(page->m_pUpdate_Panel->m_bVisible);
    ASSERT_TRUE(page->m_pUpdate_Button->m_bVisible) << "a package the player may skip";
    EXPECT_NE(page->m_pUpdateTips_Label->GetTextA().find("(" + LoginGUIImpl::GetReadableSize(packageSize) + ")"),
              std::string::npos)
        << page->m_pUpdateTips_Label->GetTextA();
    Click(page->m_pUpdate_Button);
    EXPECT_TRUE(page->IsDownloading());
    ASSERT_TRUE(FramesUntil([&] { return page->GetStep() == LoginGUIImpl::STEP_PLATFORM_BUTTONS; }));
    EXPECT_FALSE(page->m_pUpdate_Panel->m_bVisible);
    EXPECT_EQ(http.Hits("/res/1.0.0.2.zip"), 1);
    std::string version;
    ASSERT_TRUE(AtomicFile::Read(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/resourceVersion"), version));
    EXPECT_EQ(version, "1.0.0.2\n");
    // The page reads the service's share through the game's links: all of it.
    EXPECT_EQ(Lumora::LoginPageLinks::Get().GetUpdateProgress(), 1.0f);

    // The language table and the layout now come from the update folder.
    NPGUILanguage::ShutDown();
    NPGUILanguage::Init();
    EXPECT_EQ(Lumora::GetTranslation("update_now"), "Get it now");
    NPGUIWindow* window = NPGUIDesktop::sInstance->AddWindowFromFile(LoginGUIDesign::LAYOUT_FILE, nullptr);
    ASSERT_NE(window, nullptr);
    auto* button = dynamic_cast<NPGUIButton*>(window->RecChildByName("Update_Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetTextA(), "Get it now");
    window->SetVisible(false);
    NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(window, NPGUIMsg::kDelete));
}

// What the login page tells of a guest's game: the score, grouped by three,
// in its own row, and told once.
TEST_F(LoginScreenTest, GuestsScoreIsToldOnceInItsOwnRow)
{
    ASSERT_NE(Lumora::PlayerData::self, nullptr);
    Lumora::PlayerData::self->SetGuestScore(12345);
    const std::string told = login->TakeGuestResultText();
    EXPECT_EQ(told, Lumora::FormatText(Lumora::GetTranslation("guest_result"), {"12,345"}, 1024));
    EXPECT_NE(told.find("12,345"), std::string::npos) << told;
    EXPECT_EQ(login->TakeGuestResultText(), "") << "told once";
    // The login page asks through the game's links, which ask the screen.
    Lumora::PlayerData::self->SetGuestScore(7);
    EXPECT_EQ(Lumora::LoginPageLinks::Get().TakeGuestResultText(),
              Lumora::FormatText(Lumora::GetTranslation("guest_result"), {"7"}, 1024));
    for (bool second : {true, false}) {
        login->SetSecondList(second);
        EXPECT_EQ(Lumora::LoginPageLinks::Get().IsSecondList(), second);
    }
}

// The login page learns that the preloading has ended through the game's
// links, which ask the game's data: not before its last step has run.
TEST_F(LoginScreenTest, ThePageSeesThePreloadingEndWhenTheGamesDataEndsIt)
{
    Lumora::GameData* data = Lumora::GameData::self;
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->IsPreloadingEnd());
    EXPECT_FALSE(Lumora::LoginPageLinks::Get().IsPreloadingEnd());
    data->StartPreloading();
    data->StartPreloadingAfterLoginSuc(login);
    for (int frame = 0; frame < 400 && !data->IsPreloadingEnd(); ++frame) {
        Lumora::SoundManager::self->Update();
        data->Update(0.03f);
    }
    ASSERT_TRUE(data->IsPreloadingEnd());
    EXPECT_TRUE(Lumora::LoginPageLinks::Get().IsPreloadingEnd());
}

TEST_F(LoginScreenTest, LoginTextsAreInTheLanguageTable)
{
    std::vector<int> ids;
    for (int id = 89; id <= 105; ++id)
        ids.push_back(id);
    for (int id : {174, 175, 183, 184, 205, 206, 209, 210, 472})
        ids.push_back(id);
    for (int id : ids)
        EXPECT_FALSE(Lumora::GetTranslation(static_cast<unsigned long>(id)).empty()) << id;
    EXPECT_EQ(Lumora::GetTranslation("heart_send"), "Send") << "the row that gave up its number keeps its key";
}

} // namespace
