/*
 * Checks that page classes find the controls of their layouts and put them in the right starting
 * state. The Bindings tests load real layouts through PanelCenter, once in each of two layout
 * forms, then walk the binding tables or work the loaded pages through clicks, touches and
 * switches. The BindingRules, ItemSlot and RewardCell tests build small control trees in code
 * instead, to reach cases such as a missing control, a wrong class or a duplicate name. In those,
 * controls must be added before the call that binds them, because binding looks them up by name at
 * that moment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AboutUIDesign.h"
#include "BoardUIDesign.h"
#include "DesignFixture.h"
#include "FlowUIDesign.h"
#include "FriendInvitationUIDesign.h"
#include "GMUIDesign.h"
#include "ItemSelectControl.h"
#include "ItemSelectUIDesign.h"
#include "DesignMembers.h"
#include "FakePanelPorts.h"
#include "LBSInformationUIDesign.h"
#include "LBSPaperUIDesign.h"
#include "LBSUIDesign.h"
#include "LoginRewardInfoUI.h"
#include "LoginRewardUIDesign.h"
#include "MailFeedbackUIDesign.h"
#include "MailHeartUIDesign.h"
#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUIFrameRef.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIProgressBar.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIScrollPanel.h"
#include "NPGUISwitch.h"
#include "NPGUITabPage.h"
#include "NPGUIToggle.h"
#include "OptionUIDesign.h"
#include "PanelCenter.h"
#include "PlayerInfoPanelUITemplate.h"
#include "QAUIDesign.h"
#include "RollingInfoPanelUITemplate.h"
#include "ServerSelectUIDesign.h"
#include "ShopUIDesign.h"
#include "SplashUIDesign.h"
#include "TopTenUIDesign.h"
#include "TutorialUIDesign.h"

using Lumora::MessageBoxUI;

namespace {

// Walks a binding table after the layout loaded: every member of a class the
// GUI has must be bound, to a control of its name and class.
class TableCheck
{
public:
    // The expected class comes from the member's declared type, so a table entry needs to give
    // only the member and its name.
    template <class T>
    void Bind(T*& member, const char* name)
    {
        Check(member, name, T::sRTTI);
    }
    // Numbers start at 1 while the array starts at 0: for n = 2, a format such as Slot%d_Panel
    // gives Slot2_Panel and checks members[1]. The caller must keep n between 1 and N.
    template <class T, size_t N>
    void Element(T* (&members)[N], int n, const char* format)
    {
        char name[Lumora::DesignBinder::NAME_CAPACITY];
        std::snprintf(name, sizeof(name), format, n);
        Check(members[n - 1], name, T::sRTTI);
    }
    template <class T, size_t N>
    void Array(T* (&members)[N], const char* format)
    {
        for (size_t n = 1; n <= N; ++n)
            Element(members, static_cast<int>(n), format);
    }
    int bound = 0;

private:
    void Check(NPGUIControl* member, const char* name, const NPRTTI& cls)
    {
        // A failed assertion leaves just this function, so the walk goes on to the next member and
        // the count ends up one lower for each member missing.
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->GetName(), name);
        EXPECT_TRUE(member->GetRTTI()->IsKindOf(&cls)) << name;
        ++bound;
    }
};

// The page type whose layout each binding class binds (its page's row of
// the page list).
template <class Design>
constexpr Lumora::LumoraPanelType kPageOf = Lumora::PT_NONE;
// The general value above is PT_NONE, which LoadDesign refuses at compile time. A binding class
// therefore needs its own line here before it can be loaded by these tests.
template <>
constexpr Lumora::LumoraPanelType kPageOf<LBSUIDesign> = Lumora::PT_LBS;
template <>
constexpr Lumora::LumoraPanelType kPageOf<LBSInformationUIDesign> = Lumora::PT_LBS_INFORMATION;
template <>
constexpr Lumora::LumoraPanelType kPageOf<LBSPaperUIDesign> = Lumora::PT_LBS_PAPER;
template <>
constexpr Lumora::LumoraPanelType kPageOf<MailHeartUIDesign> = Lumora::PT_MAIL_HEART;
template <>
constexpr Lumora::LumoraPanelType kPageOf<MailFeedbackUIDesign> = Lumora::PT_MAIL_FEEDBACK;
template <>
constexpr Lumora::LumoraPanelType kPageOf<LoginRewardUIDesign> = Lumora::PT_LOGIN_REWARD;
template <>
constexpr Lumora::LumoraPanelType kPageOf<ShopUIDesign> = Lumora::PT_SHOP;
template <>
constexpr Lumora::LumoraPanelType kPageOf<OptionUIDesign> = Lumora::PT_OPTION;
template <>
constexpr Lumora::LumoraPanelType kPageOf<ServerSelectUIDesign> = Lumora::PT_SERVER_SELECT;
template <>
constexpr Lumora::LumoraPanelType kPageOf<QAUIDesign> = Lumora::PT_QA;
template <>
constexpr Lumora::LumoraPanelType kPageOf<SplashUIDesign> = Lumora::PT_SPLASH;
template <>
constexpr Lumora::LumoraPanelType kPageOf<TopTenUIDesign> = Lumora::PT_TOP_TEN;
template <>
constexpr Lumora::LumoraPanelType kPageOf<TutorialUIDesign> = Lumora::PT_TUTORIAL;
template <>
constexpr Lumora::LumoraPanelType kPageOf<GMUIDesign> = Lumora::PT_GM;
template <>
constexpr Lumora::LumoraPanelType kPageOf<AboutUIDesign> = Lumora::PT_ABOUT;
template <>
constexpr Lumora::LumoraPanelType kPageOf<FlowUIDesign> = Lumora::PT_FLOW;
template <>
constexpr Lumora::LumoraPanelType kPageOf<BoardUIDesign> = Lumora::PT_BOARD;
template <>
constexpr Lumora::LumoraPanelType kPageOf<FriendInvitationUIDesign> = Lumora::PT_FRIEND_INVITATION;

// Has the plain function form that LoadPage takes as its maker, and passes ownership of the new
// page to the caller.
template <class Design>
NPOwned<NPGUIWindow> MakeDesign()
{
    return NPOwned<NPGUIWindow>(new Design());
}

// The page's layout loaded into its binding class alone (the game makes
// each page as its behaviour class, which derives from it).
template <class Design>
NPGUIWindow* LoadDesign()
{
    static_assert(kPageOf<Design> != Lumora::PT_NONE, "the binding class has its page type above");
    return Lumora::PanelCenter::LoadPage(kPageOf<Design>, &MakeDesign<Design>);
}

// Gives null both when no page was loaded and when the page is of another class, so callers assert
// on the result before using it.
template <class Design>
Design* Load()
{
    return dynamic_cast<Design*>(LoadDesign<Design>());
}

// Loads the page and compares the number of bound members with an exact count, so a member added
// to or dropped from a table must be matched by the number in the caller. The assertion on a null
// page returns from this helper alone, and the layouts that follow are still checked.
template <class Design>
void WalkTable(const char* what, int expectedBound)
{
    SCOPED_TRACE(what);
    Design* page = Load<Design>();
    ASSERT_NE(page, nullptr);
    TableCheck check;
    page->Members(check);
    EXPECT_EQ(check.bound, expectedBound);
}

using Bindings = DesignFixture;

TEST_P(Bindings, EveryAuthoredLayoutLoadsAndBindsItsTable)
{
    // Members bound by name (the option thumbs and the reward cells are
    // bound otherwise).
    WalkTable<LBSUIDesign>("LBS", 28);
    // Sums keep the parts of a table apart: 49 + 15 expects 64 bound members in one walk.
    WalkTable<LBSInformationUIDesign>("LBS_information", 49 + 15);
    WalkTable<LBSPaperUIDesign>("Paper", 7);
    WalkTable<MailHeartUIDesign>("mail", 21);
    WalkTable<MailFeedbackUIDesign>("feedback", 11);
    WalkTable<LoginRewardUIDesign>("Loginreward", 6);
    WalkTable<ShopUIDesign>("Shop", 20);
    WalkTable<OptionUIDesign>("Option", 20);
    WalkTable<ServerSelectUIDesign>("server", 20);
    WalkTable<QAUIDesign>("Q&A", 5);
    WalkTable<SplashUIDesign>("MainMenu", 46);
    WalkTable<TopTenUIDesign>("medal", 54);
    WalkTable<TutorialUIDesign>("Tutorial", 37 + 6 + 12);
    WalkTable<GMUIDesign>("GM", 5);
    WalkTable<AboutUIDesign>("About", 8);
    WalkTable<FlowUIDesign>("flow", 6 + 14 + 14);
    WalkTable<BoardUIDesign>("Tips", 9);
    WalkTable<FriendInvitationUIDesign>("FriendInvitation", 2);

    LoginRewardUIDesign* reward = Load<LoginRewardUIDesign>();
    ASSERT_NE(reward, nullptr);
    // The cells have a table of their own, which the page's walk does not count. Each must have
    // its own root, and ten members bound below it.
    for (LoginRewardInfoUI& cell : reward->m_RewardCells) {
        ASSERT_NE(cell.m_pRoot, nullptr);
        TableCheck check;
        cell.Members(check);
        EXPECT_EQ(check.bound, 10);
        // Controls of a cell are its own, not the first day's.
        EXPECT_TRUE(cell.m_pRoot->WasDescendant(cell.GetButton()));
    }
}

TEST_P(Bindings, FreshMainMenuStartsWithItsControlsQuiet)
{
    SplashUIDesign* menu = Load<SplashUIDesign>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->m_pFeedB_Button, nullptr);
    EXPECT_FALSE(menu->m_pFeedB_Button->m_bEnable);
    // These must be hidden once the page has loaded. Each is checked for null first, so a control
    // that was not bound fails here instead of being read.
    const NPGUIControl* hidden[] = {menu->m_pMail_Label,     menu->m_pOption_Label,      menu->m_pButton_Label,
                                    menu->m_pRedPoint_Label, menu->m_pTutorial2_Picture, menu->m_pTutorial1_Picture,
                                    menu->m_pPaying_Panel,   menu->m_ppan_Concern};
    for (const NPGUIControl* control : hidden) {
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->m_bVisible) << control->GetName();
    }
    // The panels the page hands to its player and rolling strips.
    ASSERT_NE(menu->m_pPInfo_Panel, nullptr);
    EXPECT_NE(menu->m_pPInfo_Panel->RecChildByName("PInfo5_Panel"), nullptr);
    ASSERT_NE(menu->m_ptopTips_Panel, nullptr);
    EXPECT_NE(menu->m_ptopTips_Panel->RecChildByName("toptips_Label"), nullptr);
}

TEST_P(Bindings, MainMenuStripsBindOverTheMenuLayout)
{
    FakePanelPorts data;
    data.hearts = 3;
    // 125 seconds are two minutes and five seconds, which the time label must show as 02:05 after
    // Update.
    data.recoverLeft = 125;
    SplashUIDesign* menu = Load<SplashUIDesign>();
    ASSERT_NE(menu, nullptr);
    Lumora::PlayerInfoPanelUITemplate player(menu->m_pPInfo_Panel, true);
    // Each heart must find its full picture as well as its stage 4 picture, so a heart missing
    // from the layout is reported with its index.
    for (int h = 0; h < Lumora::PlayerInfoPanelUITemplate::HEART_COUNT; ++h) {
        EXPECT_NE(player.GetHeart(h).GetFull(), nullptr) << h;
        EXPECT_NE(player.GetHeart(h).GetStage(4), nullptr) << h;
    }
    player.Update(0.0f);
    ASSERT_NE(player.GetTimeLabel(), nullptr);
    EXPECT_EQ(player.GetTimeLabel()->GetTextA(), "02:05");
    EXPECT_NE(player.GetCoinButton(), nullptr);

    // Reset on both sides of the ticker, so that it neither starts from statics another test has
    // set nor leaves its own behind.
    Lumora::RollingInfoPanelUITemplate::ResetStatics();
    Lumora::RollingInfoPanelUITemplate ticker(menu->m_ptopTips_Panel, true);
    EXPECT_NE(ticker.GetLabel(), nullptr);
    EXPECT_NE(ticker.GetDecoration(), nullptr);
    Lumora::RollingInfoPanelUITemplate::ResetStatics();
}

// The registry's library makes none of the menu pages itself: their classes
// live above it and register their creators (the game's, GamePages). Given
// a layout class's own creator, each page loads into it.
template <class Design>
Design* Made(Lumora::PanelCenter& registry, int type)
{
    // This check has to come before SetCreator: it shows that the registry has no maker for the
    // type until one is given.
    EXPECT_EQ(registry.CreatePanel(type), nullptr) << type;
    registry.SetCreator(type, &LoadDesign<Design>);
    // The cast also tells a page of the wrong class from the right one, as a creator registered
    // under another page's type would produce.
    return dynamic_cast<Design*>(registry.GetPanel(type, true));
}

TEST_P(Bindings, RegistryMakesEachMenuPageWithTheCreatorGiven)
{
    // The registry is a singleton, made here and destroyed at the end of the test.
    Lumora::PanelCenter::Create();
    auto& registry = *Lumora::PanelCenter::self;
    EXPECT_NE(Made<SplashUIDesign>(registry, Lumora::PT_SPLASH), nullptr);
    EXPECT_NE(Made<OptionUIDesign>(registry, Lumora::PT_OPTION), nullptr);
    EXPECT_NE(Made<ShopUIDesign>(registry, Lumora::PT_SHOP), nullptr);
    EXPECT_NE(Made<ServerSelectUIDesign>(registry, Lumora::PT_SERVER_SELECT), nullptr);
    EXPECT_NE(Made<MailFeedbackUIDesign>(registry, Lumora::PT_MAIL_FEEDBACK), nullptr);
    EXPECT_NE(Made<TutorialUIDesign>(registry, Lumora::PT_TUTORIAL), nullptr);
    EXPECT_NE(Made<QAUIDesign>(registry, Lumora::PT_QA), nullptr);
    EXPECT_NE(Made<MailHeartUIDesign>(registry, Lumora::PT_MAIL_HEART), nullptr);
    EXPECT_NE(Made<LoginRewardUIDesign>(registry, Lumora::PT_LOGIN_REWARD), nullptr);
    EXPECT_NE(Made<TopTenUIDesign>(registry, Lumora::PT_TOP_TEN), nullptr);
    EXPECT_NE(Made<LBSUIDesign>(registry, Lumora::PT_LBS), nullptr);
    EXPECT_NE(Made<LBSInformationUIDesign>(registry, Lumora::PT_LBS_INFORMATION), nullptr);
    EXPECT_NE(Made<LBSPaperUIDesign>(registry, Lumora::PT_LBS_PAPER), nullptr);
    EXPECT_NE(Made<GMUIDesign>(registry, Lumora::PT_GM), nullptr);
    EXPECT_NE(Made<AboutUIDesign>(registry, Lumora::PT_ABOUT), nullptr);
    EXPECT_NE(Made<FlowUIDesign>(registry, Lumora::PT_FLOW), nullptr);
    EXPECT_NE(Made<BoardUIDesign>(registry, Lumora::PT_BOARD), nullptr);
    EXPECT_NE(Made<FriendInvitationUIDesign>(registry, Lumora::PT_FRIEND_INVITATION),
              nullptr);
    // The default panel services find pages through the registry.
    EXPECT_EQ(Lumora::PanelData::Get().FindPanel(Lumora::PT_SHOP), registry.GetPanel(Lumora::PT_SHOP, false));
    // The pages are deleted first, then the desktop works through its GUI messages, and the
    // registry goes last. Keep this order, since the pages came from the registry.
    registry.DelAll();
    Desktop().ProcGUIMsg();
    Lumora::PanelCenter::Destroy();
}

TEST_P(Bindings, LackBoxConfirmOpensTheShopOverTheMenu)
{
    FakePanelPorts data;
    MessageBoxUI::InitMessageBox();
    SplashUIDesign* menu = Load<SplashUIDesign>();
    ASSERT_NE(menu, nullptr);
    // The lookup of pages is answered with this menu, which is the page the shop request must name
    // below.
    data.pages = {{Lumora::PT_SPLASH, menu}};
    Lumora::PlayerInfoPanelUITemplate player(menu->m_pPInfo_Panel, true);
    player.ShowLackMsgBox(Lumora::PlayerInfoPanelUITemplate::LACK_HEART);
    MessageBoxUI* open = nullptr;
    // Boxes are pooled, so the one just opened is found by not being free.
    for (MessageBoxUI* box : MessageBoxUI::GetPool())
        if (!box->IsFree())
            open = box;
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->m_pConfirm2_Button, nullptr);
    // The click goes straight to the button's event handler, so this tests what confirming does
    // and not where the button lies. One shop request must follow, for hearts and over the menu.
    NPGUIEventArgs click(open->m_pConfirm2_Button);
    open->m_pConfirm2_Button->HandleEvent(NPGUIEvent::ButtonClick, click);
    ASSERT_EQ(data.shops.size(), 1u);
    EXPECT_EQ(data.shops[0].first, Lumora::PlayerInfoPanelUITemplate::LACK_HEART);
    EXPECT_EQ(data.shops[0].second, menu);
    MessageBoxUI::ReleaseMessageBox();
    Desktop().ProcGUIMsg();
}

TEST_P(Bindings, TutorialHintPictureLetsTouchesThrough)
{
    TutorialUIDesign* tutorial = Load<TutorialUIDesign>();
    ASSERT_NE(tutorial, nullptr);
    NPGUIControl* hint = tutorial->m_pTutorial2_Picture;
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->m_bAcceptHits);
    // The hint is shown and the desktop updated with no time passing before the rectangle is read,
    // so that the centre is computed from its current place.
    hint->Show(false);
    Desktop().Update(0.0f);
    const NPRect r = hint->GetRenderRealRTAbs();
    const NPVector2 at((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
    // Were it taking hits, the hint would be what a finger on its centre finds.
    hint->m_bAcceptHits = true;
    EXPECT_EQ(Desktop().GetControlAtPosition(at), hint);
    // Nothing but the flag has changed since the lookup above found the hint, so a different
    // answer now is due to the flag alone.
    hint->m_bAcceptHits = false;
    EXPECT_NE(Desktop().GetControlAtPosition(at), hint);
    // Through the touch path: the finger reaches what lies below.
    NPGUITouchProc::sInstance->OnTouchDown(1, at.x, at.y, 0, 0);
    EXPECT_NE(Desktop().GetFocusCtrl(), hint);
    // Lifts finger 1 again, so that no touch stays down for the tests that follow.
    NPGUITouchProc::sInstance->OnTouchRise(1, at.x, at.y, 0, 0);
}

TEST_P(Bindings, ShopStartsWithHeartListShownAndOtherPaymentHidden)
{
    ShopUIDesign* shop = Load<ShopUIDesign>();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->m_pAndroidPay_Panel, nullptr);
    EXPECT_FALSE(shop->m_pAndroidPay_Panel->m_bVisible);
    ASSERT_NE(shop->m_pHeart_ListBoxCol, nullptr); // hidden in the layout
    EXPECT_TRUE(shop->m_pHeart_ListBoxCol->m_bVisible);
    EXPECT_NE(shop->m_pGift_Picture, nullptr);
}

TEST_P(Bindings, OptionThumbLooksComeFromTheLayout)
{
    OptionUIDesign* option = Load<OptionUIDesign>();
    ASSERT_NE(option, nullptr);
    // This button serves as the sample of the off look: other thumbs are compared with its back
    // frame.
    NPGUIButton* off = Lumora::DesignBinder::Find<NPGUIButton>(option, "Off_Button");
    ASSERT_NE(off, nullptr);
    ASSERT_NE(option->m_pflow_Button, nullptr);
    // Taken before the push switch is set both ways, because those calls must leave this button's
    // frame as the layout gave it.
    const NPGUIFrameRef before = option->m_pflow_Button->GetBackFrame();
    option->SetPushSwitchOn(true);
    option->SetPushSwitchOn(false);
    EXPECT_TRUE(option->m_pflow_Button->GetBackFrame() == before);
    option->SetSwitchBtnOn(option->m_pflow_Button, false);
    EXPECT_TRUE(option->m_pflow_Button->GetBackFrame() == off->GetBackFrame());
    // A null thumb must be passed over; coming back from the call is the whole check.
    option->SetSwitchBtnOn(nullptr, true);

    // Background music sits on "Voice_Switch"; on is shown turned off.
    ASSERT_NE(option->m_pVoice_Switch, nullptr);
    NPGUIButton* thumb = option->m_pVoiceSwitchBtn;
    ASSERT_EQ(thumb, option->m_pVoice_Switch->GetMidBtn());
    const NPGUIFrameRef onLook = thumb->GetBackFrame();
    // The two looks must differ, or the comparisons below could not tell on from off.
    EXPECT_FALSE(onLook == off->GetBackFrame());
    // The switch is put in the turned-on position first, which is the one that music off asks for.
    // The thumb must therefore take the off look even though the switch has no need to move.
    option->m_pVoice_Switch->SetTurnon(true, false);
    option->SetBGMSwitchOn(false);
    EXPECT_TRUE(option->m_pVoice_Switch->WasTurnon());
    EXPECT_TRUE(thumb->GetBackFrame() == off->GetBackFrame());
    option->SetBGMSwitchOn(true);
    EXPECT_FALSE(option->m_pVoice_Switch->WasTurnon());
    EXPECT_TRUE(thumb->GetBackFrame() == onLook);
    // The other settings keep to their own switches.
    EXPECT_FALSE(option->m_pMusic_Switch->WasTurnon());
    // Sound effects sit on m_pMusic_Switch, whatever its name suggests, and are reversed in the
    // same way: effects off reads as turned on.
    option->SetSoundEffectSwitchOn(false);
    EXPECT_TRUE(option->m_pMusic_Switch->WasTurnon());
    EXPECT_FALSE(option->m_pHeart_Switch->WasTurnon());
}

// A button of a shipped list row is what a finger on its centre finds (the
// button itself or a control inside it): the first child is in front, so a
// full-row background listed first, or a template-linked control (which keeps
// its template's size and hit flag) listed before the button, swallows the
// tap. The buttons are the ones the row shows in its plain state; others
// share their place with pictures of other states.
TEST_P(Bindings, RowTemplateButtonsTakeTheTapsOnThem)
{
    const struct
    {
        const char* row;
        std::vector<std::string> buttons;
    } cases[] = {
        {"LanguageItem", {"Change1_Button", "Change2_Button"}},
        {"RankItem", {"Information_Button"}},
    };
    for (const auto& c : cases) {
        NPGUIControl* row = NPGUIListBoxAdvItem::sGetTemplate(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        auto item = NPMakeOwned<NPGUIListBoxAdvItem>();
        // The row is a copy, so making it visible and placing it on the desktop leaves the shared
        // template as it was.
        item->CloneFrom(row);
        item->m_bVisible = true;
        NPGUIControl* placed = Desktop().AddChild(NPGUIControlOwned(item.release()), false);
        // Gives the new row its place on the screen before the button rectangles are read.
        Desktop().Update(0.0f);
        for (const std::string& name : c.buttons) {
            NPGUIControl* button = placed->RecChildByName(name);
            ASSERT_NE(button, nullptr) << c.row << "/" << name;
            const NPRect r = button->GetRenderRealRTAbs();
            const NPVector2 at((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
            NPGUIControl* hit = Desktop().GetControlAtPosition(at);
            // A control inside the button counts as a hit too, since a label or picture on the
            // button may well be in front of it.
            EXPECT_TRUE(hit == button || (hit != nullptr && button->WasDescendant(hit)))
                << c.row << "/" << name << " is covered by "
                << (hit != nullptr ? hit->GetName() : std::string("nothing"));
        }
        // Removed before the next case, since a row left on the desktop could cover the next one
        // and take its hits.
        Desktop().DelChild(placed, true);
    }
}

// Runs every Bindings test twice, with the parameter false and true, and names the runs Xml and
// Binary.
INSTANTIATE_TEST_SUITE_P(Forms, Bindings, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

// Binding rules over a window built in code.
class BindingRules : public ::testing::Test
{
protected:
    // No desktop and no layout file here: the tests fill a page by hand and then call
    // OnLoadChildren, which does the binding.
    PanelConfigFixture config;
};

TEST_F(BindingRules, ControlOfAnotherClassBindsNullWhileTheRestBind)
{
    QAUIDesign page;
    AddNamed<NPGUIPanel>(&page, "UIActive_Panel");
    AddNamed<NPGUIPanel>(&page, "Q&A_Panel");
    // A label under a picture's name. The lookup by name has a candidate, but its class does not
    // fit the member, which must stay null and not hold a wrongly typed pointer.
    AddNamed<NPGUILabel>(&page, "Arrow1_Picture");
    AddNamed<NPGUIPicture>(&page, "Arrow2_Picture");
    AddNamed<NPGUIScrollPanel>(&page, "Q&A_ScrollPanel");
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    EXPECT_EQ(page.m_pArrow1_Picture, nullptr);
    EXPECT_NE(page.m_pUIActive_Panel, nullptr);
    EXPECT_NE(page.m_pQA_Panel, nullptr);
    EXPECT_NE(page.m_pArrow2_Picture, nullptr);
    EXPECT_NE(page.m_pQA_ScrollPanel, nullptr);
}

// The on look is the voice switch's thumb as laid out: a layout without that
// switch gives none, and a thumb turned on keeps its own look rather than a
// blank one, while the off look still comes from "Off_Button".
TEST_F(BindingRules, OptionWithoutVoiceSwitchLeavesAThumbTurnedOnAsItIs)
{
    OptionUIDesign page;
    auto* off = static_cast<NPGUIButton*>(AddNamed<NPGUIButton>(&page, "Off_Button"));
    // The frames differ on purpose, 2 for off and 1 for the thumb, so the checks can tell a look
    // that was kept from one that was copied.
    off->SetBackFrame(NPGUIFrameRef(0, 2));
    auto* thumb = static_cast<NPGUIButton*>(AddNamed<NPGUIButton>(&page, "Thumb_Button"));
    thumb->SetBackFrame(NPGUIFrameRef(0, 1));
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    ASSERT_EQ(page.m_pVoiceSwitchBtn, nullptr);
    page.SetSwitchBtnOn(thumb, true);
    EXPECT_TRUE(thumb->GetBackFrame() == NPGUIFrameRef(0, 1));
    page.SetSwitchBtnOn(thumb, false);
    EXPECT_TRUE(thumb->GetBackFrame() == NPGUIFrameRef(0, 2));
}

// The shop opens on its heart list with the other payment panel hidden,
// whatever its layout says of either.
TEST_F(BindingRules, ShopHidesTheOtherPaymentAndShowsTheHeartListWhateverTheLayoutSays)
{
    ShopUIDesign page;
    NPGUIControl* pay = AddNamed<NPGUIPanel>(&page, "AndroidPay_Panel");
    NPGUIControl* hearts = AddNamed<NPGUIListBoxCol>(&page, "Heart_ListBoxCol");
    // Both start in the opposite state to the one expected, so the test cannot pass merely because
    // loading left them alone.
    pay->SetVisible(true);
    hearts->SetVisible(false);
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    EXPECT_FALSE(pay->m_bVisible);
    EXPECT_TRUE(hearts->m_bVisible);
}

// A main menu whose layout lacks the feedback button and most of the rest
// still loads and sets the controls it has to their starting states.
TEST_F(BindingRules, MainMenuMissingControlsStillQuietsTheOnesItHas)
{
    // Loading a full menu disables the feedback button and hides a row of controls. Here most of
    // those members are null, so each has to be tested before it is touched.
    SplashUIDesign page;
    NPGUIControl* mail = AddNamed<NPGUILabel>(&page, "Mail_Label");
    NPGUIControl* hint = AddNamed<NPGUIPicture>(&page, "Tutorial1_Picture");
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    EXPECT_EQ(page.m_pFeedB_Button, nullptr);
    EXPECT_FALSE(mail->m_bVisible);
    EXPECT_FALSE(hint->m_bVisible);
}

TEST_F(BindingRules, TwoOfOneNameBindTheFirstInPreOrder)
{
    QAUIDesign page;
    // The panel comes before the page's own Arrow1_Picture, and going down into it first finds the
    // nested picture. A search level by level would find the page's direct child instead.
    NPGUIControl* holder = AddNamed<NPGUIPanel>(&page, "Q&A_Panel");
    NPGUIControl* nested = AddNamed<NPGUIPicture>(holder, "Arrow1_Picture");
    AddNamed<NPGUIPicture>(&page, "Arrow1_Picture");
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    EXPECT_EQ(page.m_pArrow1_Picture, nested);
}

TEST_F(BindingRules, NumberedElementOffItsArrayBindsNothing)
{
    QAUIDesign page;
    // Slots 0 and 3 do exist as controls, so if they stay unbound it is because of their number
    // and not for want of a control.
    for (const char* name : {"Slot0_Panel", "Slot1_Panel", "Slot2_Panel", "Slot3_Panel"})
        AddNamed<NPGUIPanel>(&page, name);
    // The array between two neighbours, which a write past either end would reach.
    struct
    {
        NPGUIPanel* before = nullptr;
        NPGUIPanel* slots[2] = {};
        NPGUIPanel* after = nullptr;
    } held;
    Lumora::DesignBinder binder(&page);
    // With two elements the valid numbers are 1 and 2. Here 0, 3 and -1 would land on indexes -1,
    // 2 and -2, all outside the array.
    for (int n : {0, 3, -1})
        binder.Element(held.slots, n, "Slot%d_Panel");
    EXPECT_EQ(held.before, nullptr);
    EXPECT_EQ(held.after, nullptr);
    EXPECT_EQ(held.slots[0], nullptr);
    EXPECT_EQ(held.slots[1], nullptr);
    // The highest valid number still binds, into the last element, which shows that the range
    // check does not cut off one too many.
    binder.Element(held.slots, 2, "Slot%d_Panel");
    EXPECT_EQ(held.slots[1], page.RecChildByName("Slot2_Panel"));
}

TEST_F(BindingRules, TrafficBarsStartEmptyAndAMissingBarIsPassedOver)
{
    FlowUIDesign page;
    auto* first = static_cast<NPGUIProgressBar*>(AddNamed<NPGUIProgressBar>(&page, "ProgressBar1"));
    // Only the first and the last bar exist, so loading has to pass over the gap between them and
    // still reach the last one. Both start above zero to show that they were reset.
    auto* last = static_cast<NPGUIProgressBar*>(
        AddNamed<NPGUIProgressBar>(&page, ("ProgressBar" + std::to_string(FlowUIDesign::DAY_COUNT)).c_str()));
    first->SetProgress(0.5f);
    last->SetProgress(0.75f);
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    EXPECT_EQ(page.m_pProgressBar[1], nullptr);
    EXPECT_EQ(first->GetProgress(), 0.0f);
    EXPECT_EQ(last->GetProgress(), 0.0f);
}

// The first item slot of the item page over a panel built in code; its
// layout lacks the small name picture.
class ItemSlot : public ::testing::Test
{
protected:
    ItemSlot()
    {
        page = NPGUIPanel::NewControl();
        namePicture = static_cast<NPGUIPictureCondition*>(
            AddNamed<NPGUIPictureCondition>(page.get(), "Name1_PictureCondition"));
        nameLabel = AddNamed<NPGUILabelCondition>(page.get(), "Name1_LabelCondition");
        smallNameLabel = AddNamed<NPGUILabelCondition>(page.get(), "NameS1_LabelCondition");
        level = AddNamed<NPGUILabel>(page.get(), "Lv1_Label");
        // Slot index 0 goes with the controls numbered 1, so Name1 and Lv1 belong to this slot.
        // They must all be in the page before this call looks for them.
        slot.InitControl(page.get(), 0);
    }

    // Members are destroyed from the last to the first, so the slot goes before the page whose
    // controls it points to, and the configuration outlives both.
    PanelConfigFixture config;
    NPGUIControlOwned page;
    NPGUIPictureCondition* namePicture = nullptr;
    NPGUIControl* nameLabel = nullptr;
    NPGUIControl* smallNameLabel = nullptr;
    NPGUIControl* level = nullptr;
    ItemSelectControl slot;
};

TEST_F(ItemSlot, NameIsAPictureOrALabelByLanguage)
{
    // Language 0 names items by picture, 1 by text; each switch both ways.
    for (uint16_t language : {1, 0, 1, 0}) {
        NPConfig::mGlobalLang = language;
        slot.SetItemName(3);
        const bool text = language == 1;
        EXPECT_EQ(namePicture->m_bVisible, !text) << language;
        EXPECT_EQ(nameLabel->m_bVisible, text) << language;
        EXPECT_EQ(smallNameLabel->m_bVisible, text) << language;
    }
    EXPECT_EQ(namePicture->GetIndex(), 3u);
}

TEST_F(ItemSlot, LockedSlotShowsTheLevelThatUnlocksIt)
{
    // Going from locked to open and back checks that the level label is set on every call, and not
    // just hidden or shown once.
    for (bool locked : {true, false, true}) {
        slot.SetLock(locked, false, false);
        EXPECT_EQ(level->m_bVisible, locked) << locked;
    }
}

TEST_F(BindingRules, ItemPageStartsWithItsTipsAndPayingPanelsHidden)
{
    ItemSelectUIDesign page;
    NPGUIControl* tips = AddNamed<NPGUIPanel>(&page, "topTips_Panel");
    NPGUIControl* paying = AddNamed<NPGUIPanel>(&page, "Paying_Panel");
    // Both must be visible beforehand, or the checks at the end would say nothing about what
    // loading does.
    ASSERT_TRUE(tips->m_bVisible && paying->m_bVisible);
    NPGUIEventArgs args(&page);
    page.OnLoadChildren(args);
    EXPECT_FALSE(tips->m_bVisible);
    EXPECT_FALSE(paying->m_bVisible);
}

// The day cell of the login reward page over a scripted reward list.
class RewardCell : public ::testing::Test
{
protected:
    RewardCell()
    {
        day = DayPanel(true);
        // The cell keeps pointers to controls inside the panel, while the fixture's day member
        // owns them. It is declared before the cell and so outlives it.
        cell.Init(static_cast<NPGUIPanel*>(day.get()));
        // The last amount is the largest that fits in 16 unsigned bits; read as a signed 16-bit
        // number it would come out as -1.
        data.rewards = {10, 20, 65535};
    }

    // A day panel as the page's layout has it, with or without the pictures
    // of the day's number.
    static NPGUIControlOwned DayPanel(bool datePictures)
    {
        NPGUIControlOwned panel = NPGUIPanel::NewControl();
        // All five are made as panels, even the one named as a picture. The tests need no more
        // from them than being bound and being shown or hidden.
        for (const char* name : {"selected_Panel", "normal_Panel", "passed_Panel", "VIP_Panel", "bigrabbitst_Picture"})
            AddNamed<NPGUIPanel>(panel.get(), name);
        AddNamed<NPGUIButton>(panel.get(), "selected_Button");
        AddNamed<NPGUILabel>(panel.get(), "Price_Label");
        AddNamed<NPGUILabel>(panel.get(), "Price2_Label");
        if (datePictures) {
            AddNamed<NPGUIPictureCondition>(panel.get(), "date_PictureCondition");
            AddNamed<NPGUIPictureCondition>(panel.get(), "date2_PictureCondition");
        }
        return panel;
    }

    PanelConfigFixture config;
    FakePanelPorts data;
    NPGUIControlOwned day;
    LoginRewardInfoUI cell;
};

TEST_F(RewardCell, StatesDrawTheirPanels)
{
    // today: the day's number is drawn by the today panel's picture, else by
    // the normal panel's.
    struct Case
    {
        char state;
        bool vip;
        bool normal, selected, passed, member, rabbit, today;
    };
    // State 1 draws the selected panel, while 0, 2 and -1 draw the normal one, and of these just
    // state 0 adds the passed panel. In state 1 the vip flag chooses between the member panel and
    // the rabbit. In the other states both stay visible as they were, even for the vip in the last
    // row.
    const Case cases[] = {
        {0, false, true, false, true, true, true, false},  {2, false, true, false, false, true, true, false},
        {1, false, false, true, false, false, true, true}, {1, true, false, true, false, true, false, true},
        {-1, true, true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        // Puts state and flag into one number: state 1 with vip reads 11, and state -1 with vip
        // reads -9.
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.vip);
        // The cell is shared by the cases, so what one of them hid or numbered is put back before
        // the next. Otherwise the expected values would depend on the order of the rows.
        cell.m_pMemberPanel->SetVisible(true);
        cell.m_pBigRabbitPicture->SetVisible(true);
        cell.m_pDatePicture->SetIndex(NPGUIPictureCondition::kNoIndex);
        cell.m_pDate2Picture->SetIndex(NPGUIPictureCondition::kNoIndex);
        data.vip = c.vip;
        cell.FlushByInfo(1, c.state);
        EXPECT_EQ(cell.m_pNormalPanel->m_bVisible, c.normal);
        EXPECT_EQ(cell.m_pSelectedPanel->m_bVisible, c.selected);
        EXPECT_EQ(cell.m_pPassedPanel->m_bVisible, c.passed);
        EXPECT_EQ(cell.m_pMemberPanel->m_bVisible, c.member);
        EXPECT_EQ(cell.m_pBigRabbitPicture->m_bVisible, c.rabbit);
        // Just one of the two pictures may receive the day, which is 1 here; the other must still
        // have no index after the call.
        NPGUIPictureCondition* drawn = c.today ? cell.m_pDatePicture : cell.m_pDate2Picture;
        NPGUIPictureCondition* other = c.today ? cell.m_pDate2Picture : cell.m_pDatePicture;
        EXPECT_EQ(drawn->GetIndex(), 1u);
        EXPECT_EQ(other->GetIndex(), NPGUIPictureCondition::kNoIndex);
    }
}

TEST_F(RewardCell, AmountIsUnsignedAndFillsTheStatesLabel)
{
    // Day 2 picks the third reward. State 0 writes to the Price2 label and state 1 to the Price
    // label, so the two calls check one label each.
    cell.FlushByInfo(2, 0);
    // Coins read as every count of coins does: in groups of three.
    EXPECT_EQ(cell.m_pPrice2Label->GetTextA(), "65,535");
    cell.FlushByInfo(0, 1);
    EXPECT_EQ(cell.m_pPriceLabel->GetTextA(), "10");
}

TEST_F(RewardCell, DayWithoutRewardRecordIsBlank)
{
    // The old text makes sure that the label is cleared and was not simply empty. There are three
    // rewards, so day 5 lies past the end and day -1 before the start.
    cell.m_pPrice2Label->SetTextA("old");
    cell.FlushByInfo(5, 0);
    EXPECT_EQ(cell.m_pPrice2Label->GetTextA(), "");
    cell.m_pPriceLabel->SetTextA("old");
    cell.FlushByInfo(-1, 1);
    EXPECT_EQ(cell.m_pPriceLabel->GetTextA(), "");
}

TEST_F(RewardCell, MissingDayPanelLeavesTheCellInert)
{
    LoginRewardInfoUI empty;
    empty.Init(nullptr);
    EXPECT_EQ(empty.GetButton(), nullptr);
    // With no panel there are no controls to write to, so this call must return without using any
    // member.
    empty.FlushByInfo(0, 1);
}

// A layout without the day's number pictures still draws the rest of the
// cell in either state.
TEST_F(RewardCell, DayWithoutDatePicturesDrawsTheRest)
{
    // The panel is declared before the cell that points into it, so it is destroyed after the
    // cell.
    NPGUIControlOwned bare = DayPanel(false);
    LoginRewardInfoUI plain;
    plain.Init(static_cast<NPGUIPanel*>(bare.get()));
    // State 1 reaches for the first date picture and state 0 below for the second, so both missing
    // pictures are met. The prices, 20 and 65,535, must be filled in all the same.
    plain.FlushByInfo(1, 1);
    EXPECT_TRUE(plain.m_pSelectedPanel->m_bVisible);
    EXPECT_EQ(plain.m_pPriceLabel->GetTextA(), "20");
    plain.FlushByInfo(2, 0);
    EXPECT_TRUE(plain.m_pNormalPanel->m_bVisible);
    EXPECT_EQ(plain.m_pPrice2Label->GetTextA(), "65,535");
}

} // namespace
