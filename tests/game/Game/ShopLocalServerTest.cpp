#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ActivityListData.h"
#include "AtomicFile.h"
#include "BoxProbe.h"
#include "CIapControl.h"
#include "DeploySettings.h"
#include "GameData.h"
#include "GamePages.h"
#include "GamePorts.h"
#include "GameSocketService.h"
#include "IAPProductData.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "LocalServerLinks.h"
#include "MyStoreObserver.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SdkRunLoop.h"
#include "SdkStoreMainLoop.h"
#include "ShopUIImp.h"
#include "SocketPump.h"
#include "StorePaymentQueue.h"
#include "StringHelper.h"
#include "StoreProductsRequest.h"
#include "TempDir.h"
#include "TouchTap.h"

using Lumora::IAPProductData;
using Lumora::PlayerData;
using Lumora::ShopItemVisual;
using Lumora::ShopUIImp;

namespace {

// The game's shop page over the local game server in this process, logged
// in through the game's socket service, with the store stand-in selling the
// server's diamond products: what a player meets in the shop.
class ShopLocalServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        std::string error;
        ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
            << error;
        ASSERT_FALSE(settings.shopCoins.empty());
        ASSERT_FALSE(settings.storeProducts.empty());
        server = std::make_unique<LocalGameServer>(settings);
        server->SetLog([](const std::string&) {});
        ASSERT_TRUE(server->Start(dir.File("state.db"), 0, &error)) << error;

        gui = std::make_unique<ScopedGui>();
        Lumora::PanelCenter::Create();
        Lumora::MessageBoxUI::InitMessageBox();
        Lumora::InstallGamePages(*Lumora::PanelCenter::self);
        Lumora::GamePorts::InstallAll();
        SdkRunLoop::ResetMain();
        SdkStoreMainLoop::InstallForProcess();
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
        for (const auto& product : settings.storeProducts)
            StoreCatalogue::Default().AddProduct({product.id, 0.99, "en_US"});
        DeploySettings::Set(IAPProductData::PAYMENT_PLATFORM_SETTING, "test-pay");

        links.openId = "SHOPPER";
        PlayerData::Create();
        PlayerData::self->SetPlayerID(links.openId);
        Lumora::GameData::Create();
        Lumora::ActivityListData::Create();
        IAPProductData::Create();
        links.access = "TOKEN-SHOP";
        GameSocketService* service = GameSocketService::GetInstance();
        GameLoginLinks::Install(&links); // over the game's own answer
        service->SetHostInfoVec({NPHostInfo("127.0.0.1", server->Port(), 5)});
        service->StartLogin();
        ASSERT_TRUE(Pump([&] {
            return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED && links.entered;
        }));
    }
    void TearDown() override
    {
        Lumora::GamePorts::RemoveAll();
        BoxProbe::CloseAll();
        if (Lumora::PanelCenter::self != nullptr)
            Lumora::PanelCenter::self->DelPanel(Lumora::PT_SHOP);
        IAPProductData::Destroy();
        CIapControl::destroyInstance();
        MyStoreObserver::sDestroyInstance();
        StorePaymentQueue::ResetDefault();
        StoreCatalogue::ResetDefault();
        GameSocketService::DestroyInstance();
        NPSocketManager::ShutDown();
        Lumora::ActivityListData::Destroy();
        Lumora::GameData::Destroy();
        PlayerData::Destroy();
        Lumora::MessageBoxUI::ReleaseMessageBox();
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::PanelCenter::Destroy();
        gui.reset();
        SdkRunLoop::ResetMain();
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
        server.reset();
        NetworkState::Reset();
    }

    // Socket replies, the store's deliveries and GUI frames until done holds.
    static bool Pump(const std::function<bool()>& done)
    {
        return PumpUntil(
            [&] {
                SdkRunLoop::Main().RunDue();
                NPGUIDesktop::sInstance->Update(0.05f);
                NPGUIDesktop::sInstance->ProcGUIMsg();
                return done();
            },
            8000);
    }

    // The diamonds the server holds for the player, asked as the login does.
    static int ServerBalance()
    {
        int result = -1;
        bool answered = false;
        PlayerData::self->RequestBalance(nullptr, [&](void*, int code, bool failed) {
            answered = true;
            result = code == 0 && !failed ? 0 : -1;
        });
        if (!Pump([&] { return answered; }) || result != 0)
            return -1;
        return PlayerData::self->GetDisplayDiamondNumber();
    }

    ShopItemVisual* ShownRow(int16_t type)
    {
        NPGUIListBoxCol* list = page->ListOf(type);
        if (!Pump([&] { return list != nullptr && list->GetItemCount() > 0; }))
            return nullptr;
        // Frames for the rows' show events, which fill them.
        for (int i = 0; i < 10; ++i) {
            NPGUIDesktop::sInstance->Update(0.1f);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
        return dynamic_cast<ShopItemVisual*>(list->GetItem(0));
    }

    TempDir dir;
    LocalServerSettings settings;
    std::unique_ptr<LocalGameServer> server;
    std::unique_ptr<ScopedGui> gui;
    LocalServerLinks links;
    ShopUIImp* page = nullptr;
};

} // namespace

// The player's first coins for diamonds and a store purchase of diamonds,
// each held by the server: the coin row of the server's list is bought by a
// tap and its confirmation, the diamond row through the store stand-in,
// whose transaction is finished once the server confirmed its receipt.
TEST_F(ShopLocalServer, CoinsForDiamondsAndAStorePurchaseConfirmedAtTheServer)
{
    PlayerData& player = *PlayerData::self;
    const int start = int(settings.startDiamonds);
    ASSERT_TRUE(Pump([&] { return player.GetDisplayDiamondNumber() == start; })) << "the login's balance";
    const uint32_t coins = player.GetCoins();

    page = dynamic_cast<ShopUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOP, true));
    ASSERT_NE(page, nullptr);
    page->InitShopUI(ShopUIImp::TYPE_COIN);
    ShopItemVisual* row = ShownRow(ShopUIImp::TYPE_COIN);
    ASSERT_NE(row, nullptr);
    const LocalServerSettings::ShopItem& item = settings.shopCoins.front(); // the lowest id comes first
    EXPECT_EQ(row->m_pPrice_Label->GetTextA(), std::to_string(item.price));
    TapThroughTouch(row->m_pBuy_Button);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM)) << "the purchase's confirmation";
    ASSERT_NE(page->GetPendingRequest(), 0u);
    ASSERT_TRUE(Pump([&] { return page->GetPendingRequest() == 0; }));
    EXPECT_EQ(player.GetCoins(), coins + item.count);
    EXPECT_EQ(player.GetDisplayDiamondNumber(), start - int(item.price));
    EXPECT_EQ(ServerBalance(), start - int(item.price)) << "the server spent them";
    BoxProbe::CloseAll();

    const int afterCoins = start - int(item.price);
    const auto& product = settings.storeProducts.front();
    page->ChangeToShopUI(ShopUIImp::TYPE_DIAMOND);
    row = ShownRow(ShopUIImp::TYPE_DIAMOND);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_pPrice1_Label->GetTextA(), "$0.99") << "the store's price";
    EXPECT_EQ(row->m_pItemCount_Label->GetTextA(), Lumora::CountText(int(product.diamonds)));
    TapThroughTouch(row->m_pBuy2_Button);
    ASSERT_TRUE(Pump([&] { return player.GetDisplayDiamondNumber() == afterCoins + int(product.diamonds); }))
        << "the server's answer to the receipt";
    ASSERT_TRUE(Pump([] { return StorePaymentQueue::Default().UnfinishedTransactions().empty(); }))
        << "the store transaction finished";
    EXPECT_EQ(ServerBalance(), afterCoins + int(product.diamonds));
}

// The store stand-in's file lost or unreadable while the account lives on at
// the server (a new user folder's store, a damaged file): the next purchase
// is a new transaction of the store's, which the server credits once, never
// one it takes for an earlier purchase.
TEST_F(ShopLocalServer, APurchaseAfterTheStoreLostItsFileIsCreditedOnce)
{
    PlayerData& player = *PlayerData::self;
    int expected = int(settings.startDiamonds);
    ASSERT_TRUE(Pump([&] { return player.GetDisplayDiamondNumber() == expected; })) << "the login's balance";
    const auto& product = settings.storeProducts.front();
    auto buy = [&] {
        page = dynamic_cast<ShopUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOP, true));
        ASSERT_NE(page, nullptr);
        page->InitShopUI(ShopUIImp::TYPE_COIN);
        ASSERT_NE(ShownRow(ShopUIImp::TYPE_COIN), nullptr);
        page->ChangeToShopUI(ShopUIImp::TYPE_DIAMOND);
        ShopItemVisual* row = ShownRow(ShopUIImp::TYPE_DIAMOND);
        ASSERT_NE(row, nullptr);
        TapThroughTouch(row->m_pBuy2_Button);
        expected += int(product.diamonds);
        ASSERT_TRUE(Pump([] { return StorePaymentQueue::Default().UnfinishedTransactions().empty(); }))
            << "the store transaction finished";
        EXPECT_EQ(ServerBalance(), expected) << "the server credited the purchase";
        EXPECT_EQ(player.GetDisplayDiamondNumber(), expected);
    };
    buy();
    const std::string path = StorePaymentQueue::UnfinishedPath();
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "store file damaged" : "store file missing");
        // The game starts again (its shop lists and store anew, the login
        // kept); its store no longer has its file.
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_SHOP);
        IAPProductData::Destroy();
        Lumora::GameData::Destroy();
        CIapControl::destroyInstance();
        MyStoreObserver::sDestroyInstance();
        StorePaymentQueue::ResetDefault();
        ASSERT_TRUE(LinuxPaths::MakeDirs(path.substr(0, path.rfind('/'))));
        if (damaged)
            ASSERT_TRUE(AtomicFile::Write(path, std::string("{\"unfinished\":"), 0600));
        else
            unlink(path.c_str());
        Lumora::GameData::Create();
        IAPProductData::Create();
        buy();
    }
}
