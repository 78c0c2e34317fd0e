#include <gtest/gtest.h>

#include "AboutUI.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameData.h"
#include "GameSave.h"
#include "LBSUI.h"
#include "MailHeartUI.h"
#include "NPGUIDesktop.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "QAUI.h"
#include "ShopUI.h"
#include "ShopUIImp.h"
#include "TextureManager.h"
#include "TutorialUI.h"
#include "v3oLocation.h"

#include <memory>

namespace {

// Outside the game (no page registry, no texture manager) a menu page's
// wrapper opens bound to no page and leaves without touching one.
TEST(WrapperWithoutRegistry, OpensAndLeavesWithoutAPage)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    ASSERT_EQ(Lumora::TextureManager::self, nullptr);
    Lumora::QAUI help;
    help.OnFinalize();
    EXPECT_EQ(help.GetPage(), nullptr);
    help.InitQAUI(nullptr, true);
    help.Exit();
    Lumora::AboutUI about;
    about.OnFinalize();
    EXPECT_EQ(about.GetPage(), nullptr);
    about.InitAboutUI();
    about.Exit();
    Lumora::ShopUI shop;
    shop.OnFinalize();
    EXPECT_EQ(shop.GetPage(), nullptr);
    shop.InitShopUI(Lumora::ShopUIImp::TYPE_COIN, nullptr);
    shop.Exit();
    // Without the game's data, the tutorial's game starts with no mode to set.
    ASSERT_EQ(Lumora::GameData::self, nullptr);
    Lumora::TutorialUI tutorial;
    tutorial.OnFinalize();
    EXPECT_EQ(tutorial.GetPage(), nullptr);
    tutorial.InitTutorialUI();
    tutorial.StartGame();
}

// A wrapper that no entity holds leaves while the entity manager runs: it
// removes no entity, and the manager's entities live on.
TEST(WrapperWithoutRegistry, LeavingWithoutAnEntityRemovesNone)
{
    ASSERT_EQ(Vezaz::EntityManager::self, nullptr);
    Vezaz::EntityManager::Create();
    auto* kept = Vezaz::EntityManager::self->AddEntity(
        std::make_unique<Vezaz::Entity>(Vezaz::EntityManager::self->GenerateEntityID(), "kept", ""));
    ASSERT_NE(kept, nullptr);
    Lumora::AboutUI about;
    about.OnFinalize();
    about.Exit();
    EXPECT_EQ(Vezaz::EntityManager::self->GetEntities().size(), 1u);
    EXPECT_EQ(Vezaz::EntityManager::self->GetDeadCount(), 0);
    Vezaz::EntityManager::Destroy();
}

// With a page registry that cannot make the main menu (no desktop yet, or
// none any more), the heart mailbox opens without a page, and leaving it
// brings no menu back and asks nothing of the missing one, though the mail
// counts are known.
TEST(WrapperWithoutRegistry, LeavingTheHeartMailboxWhenNoMenuCanBeMade)
{
    ASSERT_EQ(NPGUIDesktop::sInstance, nullptr);
    ASSERT_EQ(Lumora::GameData::self, nullptr);
    Lumora::PanelCenter::Create();
    Lumora::GameData::Create();
    Lumora::MailHeartUI mailbox;
    mailbox.OnFinalize();
    EXPECT_EQ(mailbox.GetPage(), nullptr);
    mailbox.InitMailHeartUI();
    mailbox.Back();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false), nullptr);
    Lumora::GameData::Destroy();
    Lumora::PanelCenter::Destroy();
}

// Without a page registry or a save object, the nearby players' wrapper
// answers a failed fix (no page to take its loading state down) and a
// change of gender (nowhere to keep it) without touching either, and
// leaves with no main menu to bring back.
TEST(WrapperWithoutRegistry, NearbyAnswersWithoutPageOrSave)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    ASSERT_EQ(Lumora::GameSave::self, nullptr);
    Lumora::LBSUI nearby;
    nearby.OnFinalize();
    EXPECT_EQ(nearby.GetPage(), nullptr);
    nearby.InitLBSUI();
    Vezaz::Event failed(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_LOCATION_FAILED);
    nearby.OnEvent(&failed);
    nearby.RequestLBSAgainByGender(1);
    EXPECT_EQ(nearby.GetRetryCount(), 1);
    nearby.Back();
    EXPECT_EQ(Lumora::PanelCenter::self, nullptr);
    v3oLocationReset();
}

} // namespace
