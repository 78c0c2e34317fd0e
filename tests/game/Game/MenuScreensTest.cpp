#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AboutUI.h"
#include "BoxProbe.h"
#include "DeploySettings.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "FlowUI.h"
#include "FriendInvitationUI.h"
#include "FriendListData.h"
#include "GameEvents.h"
#include "GMUI.h"
#include "OptionUI.h"
#include "GameFixture.h"
#include "ItemSelectUI.h"
#include "ItemSelectUIImp.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUITouchProc.h"
#include "OptionUIDesign.h"
#include "PanelCenter.h"
#include "PlayerData.h"

namespace {

using GameTest::GameFixture;
using Lumora::LumoraLoader;

// The menu screens the loader opens, with the GUI up: each screen's entity
// binds its real page, and the page's close button takes page and entity
// away again.
class MenuScreens : public GameFixture
{
protected:
    bool WithGui() const override { return true; }
    void SetUp() override
    {
        GameFixture::SetUp();
        DeploySettings::Set("debug.gmConsole", 1);
    }
    void TearDown() override
    {
        DeploySettings::Set("debug.gmConsole", 0);
        GameFixture::TearDown();
    }
    template <class Wrapper>
    Wrapper* Opened(const std::string& name)
    {
        const std::vector<Vezaz::Entity*> alive = Alive(name);
        if (alive.size() != 1)
            return nullptr;
        return dynamic_cast<Wrapper*>(alive.front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    }
    static void Tap(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIDesktop::sInstance->Update(0.0f);
        const NPRect r = control->GetRenderRealRTAbs();
        NPGUITouchProc::sInstance->OnTouchDown(7, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
        NPGUITouchProc::sInstance->OnTouchRise(7, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
    }
    static bool Registered(int type) { return Lumora::PanelCenter::self->GetPanel(type, false) != nullptr; }
    // The page events the item selection's wrapper answers: both read its
    // page when it has one.
    static void SendItemSelectEvents(Lumora::ItemSelectUI& wrapper)
    {
        Vezaz::Event currency(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED, nullptr);
        wrapper.OnEvent(&currency);
        Vezaz::Event reopen(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_REOPEN_ITEM_SELECT, nullptr);
        wrapper.OnEvent(&reopen);
    }
};

TEST_F(MenuScreens, AboutOpensWithTheBestScoreAndClosesByItsButton)
{
    Loader().EnterAbout();
    auto* about = Opened<Lumora::AboutUI>(LumoraLoader::ABOUT);
    ASSERT_NE(about, nullptr);
    Lumora::AboutUIImp* page = about->GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_pScore_Label->GetTextA(), "0");
    Tap(page->m_pCancel_Button);
    EXPECT_TRUE(Alive(LumoraLoader::ABOUT).empty());
    EXPECT_FALSE(Registered(Lumora::PT_ABOUT));
}

// The invitation list: the friends the game holds, by name and none
// invited; the player's own record and the game's characters are not
// among them. Inviting asks first and marks the row, whose button then takes
// no press (drawn dimmed, so the player sees it done); a second press of the
// invited row asks nothing. The close button takes page and entity away.
TEST_F(MenuScreens, FriendInvitationListsTheHeldFriendsAndInvitesOnce)
{
    Lumora::FriendListData* held = Lumora::FriendListData::self;
    ASSERT_NE(held, nullptr);
    struct Held
    {
        const char* id;
        const char* name;
        bool self;
        bool character;
    };
    for (const Held& h : {Held{"p2", "Zoe", false, false}, Held{"p1", "Ana", false, false},
                          Held{"me", "Me", true, false}, Held{"NPC001", "Ada", false, true}}) {
        Lumora::FriendListData::FriendInfo* info = held->AddFriendIntoList(h.id);
        info->base.name = h.name;
        info->isSelf = h.self;
        info->isNPC = h.character;
    }

    Loader().EnterFriendInvitation();
    auto* wrapper = Opened<Lumora::FriendInvitationUI>(LumoraLoader::FRIEND_INVITATION);
    ASSERT_NE(wrapper, nullptr);
    Lumora::FriendInvitationUIImp* page = wrapper->GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Registered(Lumora::PT_FRIEND_INVITATION));
    std::vector<std::string> names;
    for (const Lumora::FriendInvitationData& data : wrapper->GetFriends()) {
        names.push_back(data.name);
        EXPECT_FALSE(data.invited) << data.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Zoe"}));
    EXPECT_EQ(page->GetInfo().count, 2);

    ASSERT_NE(page->m_pNPGUIListBoxCol, nullptr);
    page->m_pNPGUIListBoxCol->ItemAllocate();
    auto* row = dynamic_cast<Lumora::FriendItemVisual*>(page->m_pNPGUIListBoxCol->GetItem(0));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->m_pFriendName_Label, nullptr);
    EXPECT_EQ(row->m_pFriendName_Label->GetTextA(), "Ana");
    const auto press = [](NPGUIControl* control) {
        ASSERT_NE(control, nullptr);
        NPGUIEventArgs args(control);
        control->HandleEvent(NPGUIEvent::ButtonClick, args);
    };
    ASSERT_NE(row->m_pInvite_Button, nullptr);
    EXPECT_TRUE(row->m_pInvite_Button->m_bEnable) << "a friend not invited is offered";
    press(row->m_pInvite_Button);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    EXPECT_TRUE(wrapper->GetFriends()[0].invited);
    EXPECT_FALSE(wrapper->GetFriends()[1].invited);
    EXPECT_FALSE(row->m_pInvite_Button->m_bEnable) << "the invited friend's button still takes a press";
    BoxProbe::CloseAll();
    press(row->m_pInvite_Button);
    EXPECT_TRUE(BoxProbe::Open().empty()) << "an invited friend is not asked for again";
    // Drawn again (the row scrolled out and back): still offered no more.
    row->InitVisual(row->GetItem());
    EXPECT_FALSE(row->m_pInvite_Button->m_bEnable);

    Tap(page->m_pCancel_Button);
    EXPECT_TRUE(Alive(LumoraLoader::FRIEND_INVITATION).empty());
    EXPECT_FALSE(Registered(Lumora::PT_FRIEND_INVITATION));
}

TEST_F(MenuScreens, GMConsoleOpensAndClosesByItsButton)
{
    Loader().EnterGM();
    auto* gm = Opened<Lumora::GMUI>(LumoraLoader::GM);
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->GetPage(), nullptr);
    Tap(gm->GetPage()->m_pText_Button);
    EXPECT_TRUE(Alive(LumoraLoader::GM).empty());
    EXPECT_FALSE(Registered(Lumora::PT_GM));
}

// A deployment without the testers' console: the loader makes neither its
// entity nor its page.
TEST_F(MenuScreens, GMConsoleStaysClosedUnlessTheDeploymentAllowsIt)
{
    DeploySettings::Set("debug.gmConsole", 0);
    Loader().EnterGM();
    EXPECT_TRUE(Alive(LumoraLoader::GM).empty());
    EXPECT_FALSE(Registered(Lumora::PT_GM));
}

// The return button plays the content's hide animation; its end closes the
// page.
TEST_F(MenuScreens, TrafficClosesAfterItsHideAnimation)
{
    Loader().EnterFlow();
    auto* flow = Opened<Lumora::FlowUI>(LumoraLoader::FLOW);
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(flow->GetPage(), nullptr);
    Tap(flow->GetPage()->m_preturn_Button);
    for (int frame = 0; frame < 120 && !Alive(LumoraLoader::FLOW).empty(); ++frame) {
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(1.0f / 30.0f);
    }
    EXPECT_TRUE(Alive(LumoraLoader::FLOW).empty());
    EXPECT_FALSE(Registered(Lumora::PT_FLOW));
}

// A page opened over a calling window hides it and shows it again when it
// closes.
TEST_F(MenuScreens, OptionsHideTheirCallingWindowUntilTheyClose)
{
    NPGUIWindow* caller = Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOP, true);
    ASSERT_NE(caller, nullptr);
    caller->SetVisible(true);
    Loader().EnterOption(caller);
    auto* options = Opened<Lumora::OptionUI>(LumoraLoader::OPTION);
    ASSERT_NE(options, nullptr);
    EXPECT_NE(options->GetPage(), nullptr);
    EXPECT_FALSE(caller->m_bVisible);
    options->Back();
    EXPECT_TRUE(caller->m_bVisible);
    EXPECT_TRUE(Alive(LumoraLoader::OPTION).empty());
}

// Resetting the player record (as logging out does) deletes the item
// selection page and removes its entity; until the entity is released a
// frame later its wrapper still answers events and must not reach the
// deleted page.
TEST_F(MenuScreens, PlayerResetTakesTheItemSelectionPageAndItsEntity)
{
    Loader().ShowItemSelect(nullptr, nullptr, nullptr, false);
    auto* wrapper = Opened<Lumora::ItemSelectUI>(LumoraLoader::ITEM_SELECT);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_NE(wrapper->GetPage(), nullptr);
    ASSERT_TRUE(Registered(Lumora::PT_ITEM_SELECT));

    Lumora::PlayerData::self->Reset();
    EXPECT_FALSE(Registered(Lumora::PT_ITEM_SELECT));
    EXPECT_TRUE(Alive(LumoraLoader::ITEM_SELECT).empty());
    NPGUIDesktop::sInstance->ProcGUIMsg(); // the desktop deletes the page
    EXPECT_EQ(wrapper->GetPage(), nullptr);
    SendItemSelectEvents(*wrapper);
    Entities().Update(0.0f);
    EXPECT_EQ(Entities().GetDeadCount(), 0);

    // The next player's item selection gets a page and an entity again.
    Loader().ShowItemSelect(nullptr, nullptr, nullptr, false);
    auto* next = Opened<Lumora::ItemSelectUI>(LumoraLoader::ITEM_SELECT);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetPage(), nullptr);
}

// A reset takes the item selection page also when no entity wraps it any
// more (its wrapper gone first): there is no entity to remove then.
TEST_F(MenuScreens, PlayerResetTakesAnItemSelectionPageLeftWithoutItsEntity)
{
    auto* page = dynamic_cast<Lumora::ItemSelectUIImp*>(
        Lumora::PanelCenter::self->GetPanel(Lumora::PT_ITEM_SELECT, true));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetEntity(), nullptr);
    Lumora::PlayerData::self->Reset();
    EXPECT_FALSE(Registered(Lumora::PT_ITEM_SELECT));
    NPGUIDesktop::sInstance->ProcGUIMsg();
    Entities().Update(0.0f);
    EXPECT_EQ(Entities().GetDeadCount(), 0);
}

// The item selection's page events: a currency change refreshes what the
// page shows and nothing more, a reopen shows the page again; the wrapper
// says it acted on each.
TEST_F(MenuScreens, ItemSelectionReopensItsPageAndHearsItsEvents)
{
    Loader().ShowItemSelect(nullptr, nullptr, nullptr, false);
    auto* wrapper = Opened<Lumora::ItemSelectUI>(LumoraLoader::ITEM_SELECT);
    ASSERT_NE(wrapper, nullptr);
    Lumora::ItemSelectUIImp* page = wrapper->GetPage();
    ASSERT_NE(page, nullptr);
    page->SetVisible(false);
    Vezaz::EventLedger::Reset();

    Vezaz::Event currency(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED, nullptr);
    wrapper->OnEvent(&currency);
    EXPECT_FALSE(page->m_bVisible) << "a currency change does not open the page";
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED).heard, 1u);
    Vezaz::Event other(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_ACHIEVE_CELL, nullptr);
    wrapper->OnEvent(&other);
    EXPECT_FALSE(page->m_bVisible) << "another page's event does not open it";
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_ACHIEVE_CELL).heard, 0u);

    Vezaz::Event reopen(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_REOPEN_ITEM_SELECT, nullptr);
    wrapper->OnEvent(&reopen);
    EXPECT_TRUE(page->m_bVisible);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_REOPEN_ITEM_SELECT).heard, 1u);
    Vezaz::EventLedger::Reset();
}

// The page deleted on its own while its entity lives on: the wrapper
// forgets it, answers events, leaves and is destroyed without touching it.
TEST_F(MenuScreens, ItemSelectionWrapperOutlivesItsDeletedPage)
{
    NPGUIWindow* caller = Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOP, true);
    ASSERT_NE(caller, nullptr);
    caller->SetVisible(true);
    Loader().ShowItemSelect(nullptr, nullptr, caller, false);
    auto* wrapper = Opened<Lumora::ItemSelectUI>(LumoraLoader::ITEM_SELECT);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_NE(wrapper->GetPage(), nullptr);
    const unsigned int id = wrapper->GetOwner()->id;

    Lumora::PanelCenter::self->DelPanel(Lumora::PT_ITEM_SELECT);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(wrapper->GetPage(), nullptr);
    wrapper->Exit();
    EXPECT_TRUE(caller->m_bVisible);
    SendItemSelectEvents(*wrapper);
    Entities().RemoveEntity(id);
    Entities().Update(0.0f);
    EXPECT_EQ(Entities().GetEntity(id), nullptr);
}

} // namespace
