#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AboutUIImp.h"
#include "AchieveItemVisual.h"
#include "AchieveRankUIImp.h"
#include "AchieveRankVisual.h"
#include "InformationUIImp.h"
#include "BoxProbe.h"
#include "FixedStepGLFixture.h"
#include "Game.h"
#include "GameBox.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameHelper.h"
#include "LBSPaperUIImp.h"
#include "LBSUIImp.h"
#include "LumoraLoader.h"
#include "MessageBoxUI.h"
#include "MailFeedbackUIImp.h"
#include "NPGUILabelCondition.h"
#include "NPGUILanguage.h"
#include "NPGUIListBoxBase.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIMultiEditBox.h"
#include "QAUIImp.h"
#include "WaitingUIImp.h"
#include "v3oLocation.h"
#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIButton.h"
#include "NPGUIComposedCheck.h"
#include "NPGUIDesktop.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUILabel.h"
#include "OptionUIImp.h"
#include "NPGUISwitch.h"
#include "PlayerData.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUITouchProc.h"
#include "NPRect.h"
#include "PanelCenter.h"
#include "RankItem.h"
#include "RankItemVisual.h"
#include "ScreenPicture.h"
#include "ServerListDB.h"
#include "ServerSelectUIImp.h"
#include "ShopMessages.h"
#include "ShopUIImp.h"
#include "SplashUI.h"
#include "SplashUIImp.h"
#include "TopTenUIImp.h"
#include "TouchTap.h"
#include "v3oFrameWork.h"

namespace {

using Lumora::PanelCenter;

constexpr int kMenuPagesPreloadFrames = 64;
// The menu's and the pages' show animations (a few frames each) end well
// within two seconds.
constexpr int kMenuPagesSettleFrames = 64;

// How the main menu (or the page it leads to) opens one page.
using MenuPageOpener = void (*)(Lumora::SplashUIImp& menu);

struct MenuPageCase
{
    const char* name; // also the picture's name under <build>/screens/
    int type;
    const char* body; // the page's body panel, the part a player reads
    MenuPageOpener open;
    // The body stands in the middle of the screen's width (its position a
    // share of the window's width, not of its height).
    bool centred = false;
};

void PrintTo(const MenuPageCase& c, std::ostream* out)
{
    *out << c.name;
}

Lumora::LumoraLoader& MenuPagesLoader()
{
    return Lumora::Game::self->GetLoader();
}

// Pages opened without a wrapper: brought up as their callers do.
NPGUIWindow* MenuPagesRaise(int type)
{
    NPGUIWindow* page = PanelCenter::self->GetPanel(type, true);
    if (page != nullptr) {
        page->BringToFront();
        page->Show(false);
    }
    return page;
}

// The openers more than one table below uses.
void MenuPagesOpenShop(Lumora::SplashUIImp& menu)
{
    MenuPagesLoader().EnterShop(Lumora::ShopUIImp::TYPE_COIN, &menu);
}

void MenuPagesOpenMailbox(Lumora::SplashUIImp& menu)
{
    menu.Hide(true);
    MenuPagesLoader().EnterMailHeart();
}

void MenuPagesOpenOptions(Lumora::SplashUIImp& menu)
{
    MenuPagesLoader().EnterOption(&menu);
}

void MenuPagesOpenFeedback(Lumora::SplashUIImp&)
{
    if (auto* feedback = dynamic_cast<Lumora::MailFeedbackUIImp*>(MenuPagesRaise(Lumora::PT_MAIL_FEEDBACK)))
        feedback->InitFeedbackUI();
}

const MenuPageCase kMenuPageCases[] = {
    {"menu-shop", Lumora::PT_SHOP, "Panel", &MenuPagesOpenShop},
    {"menu-mailbox", Lumora::PT_MAIL_HEART, "Mail_Panel", &MenuPagesOpenMailbox},
    {"menu-options", Lumora::PT_OPTION, "Content_Panel", &MenuPagesOpenOptions, true},
    {"menu-information", Lumora::PT_INFORMATION, "Cancel_Panel",
     [](Lumora::SplashUIImp&) { MenuPagesLoader().EnterInformation(std::string("pal")); }},
    {"menu-top-ten", Lumora::PT_TOP_TEN, "Top_Panel",
     [](Lumora::SplashUIImp&) { MenuPagesRaise(Lumora::PT_TOP_TEN); }},
    {"menu-nearby", Lumora::PT_LBS, "NPanel", [](Lumora::SplashUIImp&) { MenuPagesLoader().EnterLBS(false); }},
    {"menu-papers", Lumora::PT_LBS_PAPER, "paper_Panel",
     [](Lumora::SplashUIImp&) {
         if (auto* papers = dynamic_cast<Lumora::LBSPaperUIImp*>(MenuPagesRaise(Lumora::PT_LBS_PAPER)))
             papers->InitUI(1);
     }},
    {"menu-qa", Lumora::PT_QA, "Q&A_Panel", [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterQA(&menu, true); },
     true},
    {"menu-feedback", Lumora::PT_MAIL_FEEDBACK, "NPGUIPanel", &MenuPagesOpenFeedback, true},
    {"menu-server", Lumora::PT_SERVER_SELECT, "Server_Panel",
     [](Lumora::SplashUIImp&) {
         auto* server = dynamic_cast<Lumora::ServerSelectUIImp*>(MenuPagesRaise(Lumora::PT_SERVER_SELECT));
         if (server != nullptr && Lumora::ServerListDB::self != nullptr)
             server->SetServers(nullptr, Lumora::ServerListDB::self->GetServers());
     }},
    {"menu-board", Lumora::PT_BOARD, "Board_Panel", [](Lumora::SplashUIImp&) { MenuPagesLoader().EnterBoard(); }},
    // The followed-players editor, as the menu opens it (the followed
    // store's road ends in this step).
    {"menu-focus-edit", Lumora::PT_FOCUS_EDIT, "EPanel", [](Lumora::SplashUIImp& menu) { menu.EnterFocusEdit(); }},
};

// The game on a headless GL context, at its main menu.
class MenuPagesGLBase : public FixedStepGLFixture
{
protected:
    // The main menu entered once the preloading is done, its show
    // animations ended; null when it never came.
    Lumora::SplashUIImp* EnterMenu()
    {
        for (int i = 0; i < kMenuPagesPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
            Step();
        MenuPagesLoader().EnterSplash();
        Frames(kMenuPagesSettleFrames);
        return dynamic_cast<Lumora::SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    }
    // The frame as RGBA rows, top row first.
    std::vector<uint32_t> Pixels() const
    {
        return m_pGL->PixelsFromTop();
    }
    // The share of the rectangle's pixels that differ visibly between two
    // frames.
    static double Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const NPRect& r)
    {
        const int x0 = std::max(0, int(r.left)), y0 = std::max(0, int(r.top));
        const int x1 = std::min(kWidth, int(r.right)), y1 = std::min(kHeight, int(r.bottom));
        if (x1 <= x0 || y1 <= y0)
            return 0.0;
        long changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = a[static_cast<size_t>(y * kWidth + x)];
                const uint32_t q = b[static_cast<size_t>(y * kWidth + x)];
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8) {
                        ++changed;
                        break;
                    }
            }
        return double(changed) / double((x1 - x0) * (y1 - y0));
    }
    // The frame's corners left at the clear colour (black): nothing of the
    // page, nor of what lies under it, covers them, and the player sees
    // black there.
    int BlackCorners() const
    {
        const std::vector<uint32_t> pixels = Pixels();
        int black = 0;
        for (const int x : {2, kWidth - 3})
            for (const int y : {2, kHeight - 3})
                if ((pixels[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFFu) == 0)
                    ++black;
        return black;
    }
    // The frame as a PNG in the build's screens folder.
    static void WriteScreen(const std::string& name)
    {
        WriteScreenPicture(LUMORA_SCREENS_DIR, name, kWidth, kHeight);
    }
    // The share of the control's rectangle whose pixels change when its
    // text goes: the glyphs a player sees there.
    double GlyphShare(NPGUILabel& label)
    {
        const std::string text = label.GetTextA();
        const std::vector<uint32_t> with = Pixels();
        label.SetTextA("");
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> without = Pixels();
        label.SetTextA(text);
        v3oFrameWorkRender();
        glFinish();
        return Changed(with, without, label.GetRenderRealRTAbs());
    }
    // The options page opened from the main menu, its show animations
    // ended; null (with the reason) when either never came.
    Lumora::OptionUIImp* OpenOptions()
    {
        Lumora::SplashUIImp* menu = EnterMenu();
        if (menu == nullptr) {
            ADD_FAILURE() << "the main menu never came";
            return nullptr;
        }
        MenuPagesLoader().EnterOption(menu);
        Frames(kMenuPagesSettleFrames);
        return dynamic_cast<Lumora::OptionUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_OPTION, false));
    }
    // The main menu up, as the other fixtures of this file ask for it.
    Lumora::SplashUIImp* OpenMainMenu() { return EnterMenu(); }
    // The same frame drawn again without the control: the share of its
    // rectangle that changes. Where nothing changes, the player never sees
    // it (something drawn over it).
    double ShareDrawn(NPGUIControl& control)
    {
        const std::vector<uint32_t> with = Pixels();
        const bool visible = control.m_bVisible;
        control.m_bVisible = false;
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> without = Pixels();
        control.m_bVisible = visible;
        v3oFrameWorkRender();
        glFinish();
        return Changed(with, without, control.GetRenderRealRTAbs());
    }
    // The window's button tapped through the touch path, then the control it
    // shows, once on show with its parent; null when it never showed.
    NPGUIControl* TapToShow(NPGUIWindow& window, const char* button, const char* shown)
    {
        auto* tap = dynamic_cast<NPGUIButton*>(window.RecChildByName(button));
        if (tap == nullptr) {
            ADD_FAILURE() << "no button " << button;
            return nullptr;
        }
        TapThroughTouch(tap);
        Frames(kMenuPagesSettleFrames);
        NPGUIControl* control = window.RecChildByName(shown);
        const bool on = control != nullptr && control->m_bVisible &&
                        (control->GetParent() == nullptr || control->GetParent()->m_bVisible);
        return on ? control : nullptr;
    }
    // The case's page opened over the main menu, and its body; null (with
    // the reason) when either is missing.
    NPGUIControl* OpenedBody(const MenuPageCase& c)
    {
        NPGUIWindow* page = OpenOverMenu(c.open, c.type);
        NPGUIControl* body = page != nullptr ? page->RecChildByName(c.body) : nullptr;
        if (page != nullptr && body == nullptr)
            ADD_FAILURE() << "no " << c.body << " on " << c.name;
        return body;
    }
    // The main menu, then the page of the type opened over it and its show
    // animations ended; null when either never came.
    NPGUIWindow* OpenOverMenu(MenuPageOpener open, int type)
    {
        Lumora::SplashUIImp* menu = EnterMenu();
        if (menu == nullptr) {
            ADD_FAILURE() << "the main menu never came";
            return nullptr;
        }
        open(*menu);
        Frames(kMenuPagesSettleFrames);
        NPGUIWindow* page = PanelCenter::self->GetPanel(type, false);
        if (page == nullptr)
            ADD_FAILURE() << "page " << type << " never opened";
        return page;
    }
};

// A case's name without its dashes, as a test name.
template <class Case>
std::string MenuPagesTestName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        if (*p != '-')
            name += *p;
    return name;
}

// Each page the main menu leads to, opened over the menu as the game opens
// it, on a headless GL context: its body must show in the frame, not lie
// under another part of the page (a full-screen background drawn over it).
class MenuPagesGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<MenuPageCase>
{
};

TEST_P(MenuPagesGLTest, PageOpenedOverTheMainMenuDrawsItsBody)
{
    const MenuPageCase& c = GetParam();
    NPGUIWindow* page = OpenOverMenu(c.open, c.type);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->m_bVisible);
    NPGUIControl* body = page->RecChildByName(c.body);
    ASSERT_NE(body, nullptr) << c.body;
    ASSERT_TRUE(body->m_bVisible) << c.body << " has shown";
    EXPECT_FLOAT_EQ(body->m_fAlpha, 1.0f) << c.body << " has faded in";
    WriteScreen(c.name);

    EXPECT_GT(ShareDrawn(*body), 0.3) << c.body << " is not drawn where it lies (" << c.name << ")";
    EXPECT_EQ(BlackCorners(), 0) << c.name << " leaves the screen's corners black";
    if (c.centred) {
        const NPRect r = body->GetRenderRealRTAbs();
        EXPECT_NEAR((r.left + r.right) / 2.0f, kWidth / 2.0f, 2.0f) << c.body << " stands off the middle";
    }
}

// The options page's version and sign-in lines, in each language the table
// has and for either sign-in kind: each text fits its box on one line, and
// no box overlaps another, so neither runs over the other.
class MenuOptionsLinesGLTest : public FixedStepGLFixture
{
};

// The about page's agreement is underlined along its whole text, as the
// font draws the two lines.
TEST_F(MenuOptionsLinesGLTest, AboutAgreementUnderlineCoversItsText)
{
    for (int i = 0; i < kMenuPagesPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    MenuPagesLoader().EnterAbout();
    for (int i = 0; i < kMenuPagesSettleFrames; ++i)
        Frame();
    auto* page = dynamic_cast<Lumora::AboutUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_ABOUT, false));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(NPFontImpl::sInstance, nullptr);
    const auto width = [](NPGUILabel& label) {
        return NPFontImpl::sInstance->MearsureSizeW(label.m_strText, label.GetRealFontInfo(), label.GetRealFontDraw());
    };
    ASSERT_NE(page->m_pAgreement_Label, nullptr);
    ASSERT_NE(page->m_pAgreementLine_Label, nullptr);
    ASSERT_GT(width(*page->m_pAgreement_Label), 0);
    EXPECT_GT(page->m_pAgreementLine_Label->GetTextA().size(), 1u);
    EXPECT_GE(width(*page->m_pAgreementLine_Label), width(*page->m_pAgreement_Label));
}

TEST_F(MenuOptionsLinesGLTest, VersionAndSignInLinesFitApart)
{
    for (int i = 0; i < kMenuPagesPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    MenuPagesLoader().EnterSplash();
    for (int i = 0; i < kMenuPagesSettleFrames; ++i)
        Frame();
    auto* menu = dynamic_cast<Lumora::SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    ASSERT_NE(menu, nullptr);
    MenuPagesLoader().EnterOption(menu);
    for (int i = 0; i < kMenuPagesSettleFrames; ++i)
        Frame();
    auto* page = dynamic_cast<Lumora::OptionUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_OPTION, false));
    ASSERT_NE(page, nullptr);
    auto* name = dynamic_cast<NPGUILabel*>(page->RecChildByName("VersionName_Label"));
    NPGUILabel* version = page->m_pedition_Label;
    NPGUILabel* signIn = page->m_pFriendchain_Label;
    ASSERT_TRUE(name != nullptr && version != nullptr && signIn != nullptr);

    const NPGUILabel* boxes[] = {name, version, signIn};
    for (const NPGUILabel* a : boxes)
        for (const NPGUILabel* b : boxes)
            if (a < b) {
                const NPRect overlap = const_cast<NPGUILabel*>(a)->GetRenderRealRTAbs().GetIntersection(
                    const_cast<NPGUILabel*>(b)->GetRenderRealRTAbs());
                EXPECT_TRUE(overlap.right <= overlap.left || overlap.bottom <= overlap.top)
                    << a->GetName() << " overlaps " << b->GetName();
            }

    const auto fits = [](NPGUILabel& label) {
        const NPRect client = label.GetClientRect();
        const int32_t needed =
            NPFontImpl::sInstance->MearsureSizeW(label.m_strText, label.GetRealFontInfo(), label.GetRealFontDraw());
        EXPECT_LE(needed, client.right - client.left) << label.GetName() << " in language " << NPConfig::mGlobalLang;
    };
    const int language = NPConfig::mGlobalLang;
    for (const int lang : {0, 1}) {
        NPConfig::mGlobalLang = lang;
        page->Retext();
        fits(*name);
        fits(*version);
        for (const int text : {Lumora::OptionUIImp::TEXT_PLATFORM_OTHER, Lumora::OptionUIImp::TEXT_PLATFORM_CHAT_APP}) {
            const std::string words = Lumora::GetTranslation(text);
            EXPECT_FALSE(words.empty()) << text;
            signIn->SetTextA(words);
            fits(*signIn);
        }
    }
    NPConfig::mGlobalLang = language;
    page->Retext();
}

INSTANTIATE_TEST_SUITE_P(MainMenu, MenuPagesGLTest, ::testing::ValuesIn(kMenuPageCases),
                         &MenuPagesTestName<MenuPageCase>);

// What a player does on an open page before closing it.
using MenuPageVisit = void (*)(NPGUIWindow& page);

struct MenuPageCloseCase
{
    const char* name;
    int type;
    MenuPageOpener open;
    MenuPageVisit visit; // may be null; else it brings a box with a confirm button
    const char* close;   // the button that closes the page
    int back;            // the page on show afterwards
    // The page stays in the registry with this body hidden (the item
    // selection is kept across screens); null: the page goes.
    const char* keptBody = nullptr;
};

void PrintTo(const MenuPageCloseCase& c, std::ostream* out)
{
    *out << c.name;
}

// The shop's coins bought: the server's answer shows the bought box.
void MenuPagesShopBought(NPGUIWindow& page)
{
    CSProto::DiamondToGoldRes reply{};
    reply.construct();
    if (auto* shop = dynamic_cast<Lumora::ShopUIImp*>(&page))
        shop->ResponsePrivilegeBuySuccess(reply, 0);
}

const MenuPageCloseCase kMenuPageCloseCases[] = {
    {"shop", Lumora::PT_SHOP,
     [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterShop(Lumora::ShopUIImp::TYPE_COIN, &menu); }, nullptr,
     "Cancel_Button", Lumora::PT_SPLASH},
    {"shop-after-purchase", Lumora::PT_SHOP,
     [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterShop(Lumora::ShopUIImp::TYPE_COIN, &menu); },
     &MenuPagesShopBought, "Cancel_Button", Lumora::PT_SPLASH},
    {"mailbox", Lumora::PT_MAIL_HEART,
     [](Lumora::SplashUIImp& menu) {
         menu.Hide(true);
         MenuPagesLoader().EnterMailHeart();
     },
     nullptr, "Cancel_Button", Lumora::PT_SPLASH},
    {"item-selection", Lumora::PT_ITEM_SELECT,
     [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterItemSelect(nullptr, nullptr, &menu); }, nullptr,
     "btnCancel", Lumora::PT_SPLASH, "Panel"},
    {"top-ten", Lumora::PT_TOP_TEN, [](Lumora::SplashUIImp&) { MenuPagesRaise(Lumora::PT_TOP_TEN); }, nullptr,
     "OK2_Button", Lumora::PT_SPLASH},
    // With a location fix, as the walk gives one: without, the failure box
    // over the dimmed page is to be answered first (NearbyFailureGLTest).
    {"nearby", Lumora::PT_LBS,
     [](Lumora::SplashUIImp&) {
         setenv("LUMORA_LOCATION", "13.40,52.52", 1);
         v3oLocationReset();
         MenuPagesLoader().EnterLBS(false);
         unsetenv("LUMORA_LOCATION");
     },
     nullptr, "back_Button", Lumora::PT_SPLASH},
    {"papers", Lumora::PT_LBS_PAPER,
     [](Lumora::SplashUIImp&) {
         if (auto* papers = dynamic_cast<Lumora::LBSPaperUIImp*>(MenuPagesRaise(Lumora::PT_LBS_PAPER)))
             papers->InitUI(1);
     },
     nullptr, "back_Button", Lumora::PT_LBS},
};

// A page opened from the main menu and closed by its button, tapped through
// the touch path: the page goes, and the one it leads back to (the main
// menu, or the nearby list for the papers) is on show.
class MenuPageCloseGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<MenuPageCloseCase>
{
};

TEST_P(MenuPageCloseGLTest, ClosedPageGivesItsCallerBack)
{
    const MenuPageCloseCase& c = GetParam();
    NPGUIWindow* page = OpenOverMenu(c.open, c.type);
    ASSERT_NE(page, nullptr);
    if (c.visit != nullptr) {
        // The box the visit brought, tapped away by its confirm button.
        c.visit(*page);
        Frames(kMenuPagesSettleFrames);
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr) << "the visit's box";
        ASSERT_TRUE(BoxProbe::Shown(box->m_pConfirm_Button, box));
        TapThroughTouch(box->m_pConfirm_Button);
        Frames(kMenuPagesSettleFrames);
        ASSERT_EQ(BoxProbe::Open().size(), 0u) << "a box stays over the page";
    }
    auto* close = dynamic_cast<NPGUIButton*>(page->RecChildByName(c.close));
    ASSERT_NE(close, nullptr) << c.close;
    TapThroughTouch(close);
    Frames(kMenuPagesSettleFrames);
    if (c.keptBody == nullptr) {
        EXPECT_EQ(PanelCenter::self->GetPanel(c.type, false), nullptr) << "the page stays after " << c.close;
    } else if (NPGUIWindow* kept = PanelCenter::self->GetPanel(c.type, false)) {
        NPGUIControl* body = kept->RecChildByName(c.keptBody);
        ASSERT_NE(body, nullptr) << c.keptBody;
        EXPECT_FALSE(body->m_bVisible) << c.keptBody << " stays on show after " << c.close;
    }
    NPGUIWindow* back = PanelCenter::self->GetPanel(c.back, false);
    ASSERT_NE(back, nullptr) << "page " << c.back << " is not there to go back to";
    EXPECT_TRUE(back->m_bVisible) << "page " << c.back << " is not shown again";
}

INSTANTIATE_TEST_SUITE_P(MainMenu, MenuPageCloseGLTest, ::testing::ValuesIn(kMenuPageCloseCases),
                         &MenuPagesTestName<MenuPageCloseCase>);

// The main menu's button list opened by its button: the buttons in it are
// drawn over the list's backing picture, not under it.
class MainMenuButtonListGLTest : public MenuPagesGLBase
{
};

TEST_F(MainMenuButtonListGLTest, OpenedListShowsItsButtons)
{
    Lumora::SplashUIImp* menu = EnterMenu();
    ASSERT_NE(menu, nullptr);
    NPGUIControl* heartBox = TapToShow(*menu, "ShowBtnList_Button", "HeartBox_Button");
    ASSERT_NE(heartBox, nullptr) << "the list did not open";
    EXPECT_GT(ShareDrawn(*heartBox), 0.3) << "the mailbox button lies under the list's picture";
}

// The pages of the menu that hide it while they are up (the shop, the
// mailbox, the options) stand on the menu's picture, not on the bare black
// of the cleared screen: outside the page's body hardly a pixel is near
// black.
const MenuPageCase kMenuPagesOnArt[] = {
    {"shop", Lumora::PT_SHOP, "Panel", &MenuPagesOpenShop},
    {"mailbox", Lumora::PT_MAIL_HEART, "Mail_Panel", &MenuPagesOpenMailbox},
    {"options", Lumora::PT_OPTION, "Content_Panel", &MenuPagesOpenOptions},
};

class MenuArtGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<MenuPageCase>
{
};

TEST_P(MenuArtGLTest, PageStandsOnTheMenuPicture)
{
    const MenuPageCase& c = GetParam();
    NPGUIControl* body = OpenedBody(c);
    ASSERT_NE(body, nullptr);
    const NPRect inside = body->GetRenderRealRTAbs();
    const std::vector<uint32_t> frame = Pixels();
    long outside = 0, dark = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom)
                continue;
            const uint32_t p = frame[static_cast<size_t>(y * kWidth + x)];
            ++outside;
            if (((p >> 0) & 0xFF) < 48 && ((p >> 8) & 0xFF) < 48 && ((p >> 16) & 0xFF) < 48)
                ++dark;
        }
    ASSERT_GT(outside, 0);
    EXPECT_LT(double(dark) / double(outside), 0.05) << c.name << ": the screen around the page is black";
}

INSTANTIATE_TEST_SUITE_P(MainMenu, MenuArtGLTest, ::testing::ValuesIn(kMenuPagesOnArt),
                         &MenuPagesTestName<MenuPageCase>);

// The options page and the two it leads to that lie in the middle of the
// screen sit there across its width too, once their slide-in has ended.
class MenuPopupCentreGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<MenuPageCase>
{
};

const MenuPageCase kMenuPopupCases[] = {
    {"options", Lumora::PT_OPTION, "Content_Panel", &MenuPagesOpenOptions},
    {"qa", Lumora::PT_QA, "Q&A_Panel", [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterQA(&menu, true); }},
    {"feedback", Lumora::PT_MAIL_FEEDBACK, "NPGUIPanel", &MenuPagesOpenFeedback},
};

TEST_P(MenuPopupCentreGLTest, PopupBodyIsCentred)
{
    const MenuPageCase& c = GetParam();
    NPGUIControl* body = OpenedBody(c);
    ASSERT_NE(body, nullptr);
    const NPRect r = body->GetRenderRealRTAbs();
    EXPECT_NEAR((r.left + r.right) / 2.0f, kWidth / 2.0f, 2.0f) << c.name << " lies at x " << r.left;
    EXPECT_NEAR((r.top + r.bottom) / 2.0f, kHeight / 2.0f, 2.0f) << c.name << " lies at y " << r.top;
}

INSTANTIATE_TEST_SUITE_P(MainMenu, MenuPopupCentreGLTest, ::testing::ValuesIn(kMenuPopupCases),
                         &MenuPagesTestName<MenuPageCase>);

// The relative luminance of an RGBA pixel (red in the low byte).
double MenuPagesLuminance(uint32_t p)
{
    const auto channel = [](uint32_t v) {
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(p) + 0.7152 * channel(p >> 8) + 0.0722 * channel(p >> 16);
}

// The main menu's mode tabs: each caption stands out from its button. Over
// the pixels the caption changes, the better half differ from the button
// beneath by a contrast (the ratio of relative luminances, each plus 0.05)
// of 3 or more on the pale button of the mode not chosen, as large text
// needs, and of 4.5 or more on the blue button of the chosen mode, whose
// caption is the one a player reads first.
TEST_F(MainMenuButtonListGLTest, ModeTabCaptionsReadOnTheirButtons)
{
    Lumora::SplashUIImp* menu = EnterMenu();
    ASSERT_NE(menu, nullptr);
    auto* tab = dynamic_cast<NPGUITab*>(menu->RecChildByName("Rank_Tab"));
    ASSERT_NE(tab, nullptr);
    const NPVector2 at = tab->GetRenderRealPTAbs();
    const std::vector<std::pair<NPGUITabPage*, NPRect>> buttons = tab->GetToggleRects();
    ASSERT_EQ(buttons.size(), 2u);
    WriteScreen("menu-mode-tabs");
    size_t chosen = 0;
    for (const auto& [page, rect] : buttons) {
        const bool shown = page->m_bVisible; // the chosen mode
        const double needed = shown ? 4.5 : 3.0;
        chosen += shown ? 1 : 0;
        SCOPED_TRACE(page->GetName() + (shown ? " (chosen)" : " (not chosen)"));
        ASSERT_FALSE(page->m_strToggleText.empty());
        const std::vector<uint32_t> with = Pixels();
        const std::wstring caption = page->m_strToggleText;
        page->m_strToggleText.clear();
        tab->Redraw();
        Frame();
        const std::vector<uint32_t> without = Pixels();
        page->m_strToggleText = caption;
        tab->Redraw();
        Frame();
        long changed = 0, contrasted = 0;
        for (int y = int(at.y) + rect.top; y < int(at.y) + rect.bottom; ++y)
            for (int x = int(at.x) + rect.left; x < int(at.x) + rect.right; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                const uint32_t p = with[static_cast<size_t>(y * kWidth + x)];
                const uint32_t q = without[static_cast<size_t>(y * kWidth + x)];
                if (p == q)
                    continue;
                ++changed;
                const double a = MenuPagesLuminance(p) + 0.05, b = MenuPagesLuminance(q) + 0.05;
                contrasted += std::max(a, b) / std::min(a, b) >= needed ? 1 : 0;
            }
        ASSERT_GT(changed, 50) << "the caption draws nothing";
        EXPECT_GT(double(contrasted) / double(changed), 0.5)
            << contrasted << " of " << changed << " caption pixels stand out by " << needed;
    }
    EXPECT_EQ(chosen, 1u) << "one mode is chosen";
}

// The options page's language chooser, in either language: each language's
// name fits its box, and the box lies inside the chooser's row, which cuts
// what reaches past it.
TEST_F(MainMenuButtonListGLTest, LanguageNamesFitTheChooserRow)
{
    Lumora::OptionUIImp* page = OpenOptions();
    ASSERT_NE(page, nullptr);
    NPGUIControl* row = TapToShow(*page, "Language_Button", "Language_ListBoxRow");
    ASSERT_NE(row, nullptr) << "the chooser did not open";
    WriteScreen("menu-options-languages");
    const NPRect inside = row->GetRenderRealRTAbs();
    const int language = NPConfig::mGlobalLang;
    for (const int lang : {0, 1}) {
        NPConfig::mGlobalLang = lang;
        page->RetextRecur();
        for (const char* name : {"Language1_Label", "Language2_Label"}) {
            SCOPED_TRACE(std::string(name) + " in language " + std::to_string(lang));
            auto* label = dynamic_cast<NPGUILabel*>(row->RecChildByName(name));
            ASSERT_NE(label, nullptr);
            ASSERT_FALSE(label->m_strText.empty());
            const NPRect client = label->GetClientRect();
            EXPECT_LE(NPFontImpl::sInstance->MearsureSizeW(label->m_strText, label->GetRealFontInfo(),
                                                           label->GetRealFontDraw()),
                      client.right - client.left);
            const NPRect box = label->GetRenderRealRTAbs();
            EXPECT_GE(box.left, inside.left);
            EXPECT_LE(box.right, inside.right) << "the name reaches past the row";
        }
    }
    NPConfig::mGlobalLang = language;
    page->RetextRecur();
}

// The options page's switches show the setting each stands for, whichever
// way the switch control itself is turned (it is turned on while its setting
// is off): the on picture (a blue track) while the setting is on, the grey
// off picture without blue while it is off; set by the page and by a tap.
class OptionSwitchesGLTest : public MenuPagesGLBase
{
protected:
    // The shares of the control's rectangle drawn in the on picture's blue
    // and in the off picture's grey (red in the low byte).
    struct Look
    {
        double blue = 0.0;
        double grey = 0.0;
    };
    Look LookOf(NPGUIControl& control)
    {
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> frame = Pixels();
        const NPRect r = control.GetRenderRealRTAbs();
        const int x0 = std::max(0, int(r.left)), y0 = std::max(0, int(r.top));
        const int x1 = std::min(kWidth, int(r.right)), y1 = std::min(kHeight, int(r.bottom));
        Look look;
        if (x1 <= x0 || y1 <= y0)
            return look;
        long blue = 0, grey = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = frame[static_cast<size_t>(y * kWidth + x)];
                const int red = int(p & 0xFF), green = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
                if (b >= 150 && b - red >= 60)
                    ++blue;
                else if (red >= 150 && std::abs(red - green) < 24 && std::abs(green - b) < 24)
                    ++grey;
            }
        const double area = double((x1 - x0) * (y1 - y0));
        look.blue = double(blue) / area;
        look.grey = double(grey) / area;
        return look;
    }
    void ExpectLook(NPGUIControl& control, bool on)
    {
        const Look look = LookOf(control);
        if (on) {
            EXPECT_GT(look.blue, 0.4) << "setting on shows no on look (grey " << look.grey << ")";
        } else {
            EXPECT_LT(look.blue, 0.1) << "setting off still shows the on look";
            EXPECT_GT(look.grey, 0.4) << "setting off shows no off look";
        }
    }
};

TEST_F(OptionSwitchesGLTest, SwitchesShowTheirSetting)
{
    Lumora::OptionUIImp* page = OpenOptions();
    ASSERT_NE(page, nullptr);

    struct SwitchCase
    {
        const char* name;
        NPGUISwitch* control;
        void (OptionUIDesign::*set)(bool);
        bool tapped; // the heart switch asks before turning off: set only
    } const cases[] = {
        {"Voice_Switch", page->m_pVoice_Switch, &OptionUIDesign::SetBGMSwitchOn, true},
        {"Music_Switch", page->m_pMusic_Switch, &OptionUIDesign::SetSoundEffectSwitchOn, true},
        {"Heart_Switch", page->m_pHeart_Switch, &OptionUIDesign::SetFriendHeartSendSwitchOn, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.control, nullptr);
        for (const bool on : {true, false, true}) {
            SCOPED_TRACE(on ? "set on" : "set off");
            // The heart setting is the player's: the switch then agrees with
            // it and asks nothing.
            Lumora::PlayerData::self->ModifyToggleSetting(Lumora::OptionUIImp::TOGGLE_HEART, on);
            (page->*c.set)(on);
            Frames(8);
            EXPECT_EQ(c.control->WasTurnon(), !on) << "the control is turned the other way round";
            ExpectLook(*c.control, on);
        }
        if (!c.tapped)
            continue;
        for (const bool on : {false, true}) {
            SCOPED_TRACE(on ? "tapped on" : "tapped off");
            TapThroughTouch(c.control);
            Frames(8);
            EXPECT_EQ(c.control->WasTurnon(), !on) << "the tap did not turn the switch";
            ExpectLook(*c.control, on);
        }
    }
    Lumora::PlayerData::self->ModifyToggleSetting(Lumora::OptionUIImp::TOGGLE_HEART, true);
}

// A friend's card opened from the ranking row's information button, as the
// main menu opens it: the player reads the card's head (name, level, medal
// counts, the achievements' title) at a size a player reads, inside the
// card and on its glyphs, not as a strip along its top edge.
class FriendCardGLTest : public MenuPagesGLBase
{
};

TEST_F(FriendCardGLTest, FriendCardHeadReadsAtItsSize)
{
    Lumora::SplashUIImp* menu = OpenMainMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    Lumora::FriendListData::FriendInfo* bo = Lumora::FriendListData::self->AddFriendIntoList("NPC002");
    ASSERT_NE(bo, nullptr);
    bo->base.name = "Bo";
    bo->level = 2;

    menu->MainMenuToInformation("NPC002");
    Frames(kMenuPagesSettleFrames);
    NPGUIWindow* page = PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false);
    ASSERT_NE(page, nullptr) << "the card is open";
    ASSERT_TRUE(page->m_bVisible);
    WriteScreen("menu-friend-card");

    NPGUIControl* card = page->RecChildByName("Cancel_Panel");
    ASSERT_NE(card, nullptr);
    const NPRect inside = card->GetRenderRealRTAbs();
    struct Head
    {
        const char* label;
        const char* text; // empty: any text
    } const heads[] = {{"Name_Label", "Bo"}, {"Level_Label", ""}, {"Gold_Label", ""}, {"AchieveTitle_Label", ""}};
    for (const Head& h : heads) {
        SCOPED_TRACE(h.label);
        auto* label = dynamic_cast<NPGUILabel*>(page->RecChildByName(h.label));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->m_bVisible);
        const std::string text = label->GetTextA();
        ASSERT_FALSE(text.empty());
        if (*h.text != '\0')
            EXPECT_EQ(text, h.text);
        const NPRect r = label->GetRenderRealRTAbs();
        EXPECT_GE(r.bottom - r.top, 28.0f) << "a line a player reads";
        EXPECT_GE(r.top, inside.top + 8.0f) << "below the card's edge";
        EXPECT_LE(r.bottom, inside.bottom);
        EXPECT_GE(label->GetRealFontInfo().size, 18) << "its font is a reading size";
        // Its glyphs: the frame without the text differs from the frame with it
        // over a good part of its box, drawn at full strength.
        const std::vector<uint32_t> with = Pixels();
        label->SetTextA("");
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> without = Pixels();
        label->SetTextA(text);
        v3oFrameWorkRender();
        glFinish();
        EXPECT_GT(Changed(with, without, r), 0.04) << "\"" << text << "\" puts few glyph pixels on its box";
    }
}

// The pictures under `root`, each checked to show a picture of its own:
// never the plain panel (frame 0) or the logo (frame 4) that stand in for
// missing art, never none. A player's remote picture loads at run time;
// a condition picture carries its pictures in its list of looks.
size_t CountRealPictures(NPGUIControl* root)
{
    size_t count = 0;
    if (root == nullptr)
        return count;
    constexpr uint32_t kPanelFrame = 0;
    constexpr uint32_t kLogoFrame = 4;
    for (size_t i = 0; i < root->GetChildCount(); ++i) {
        NPGUIControl* child = root->GetChild(i);
        if (dynamic_cast<NPGUIPicture*>(child) != nullptr && dynamic_cast<NPGUIRemotePicture*>(child) == nullptr &&
            dynamic_cast<NPGUIPictureCondition*>(child) == nullptr) {
            const uint32_t id = child->GetBackFrame().m_uFrameID;
            EXPECT_NE(id, kPanelFrame) << child->GetName();
            EXPECT_NE(id, kLogoFrame) << child->GetName();
            EXPECT_NE(id, NPGUIFrameRef::kNone) << child->GetName();
            ++count;
        }
        count += CountRealPictures(child);
    }
    return count;
}

// A friend's card lists the six achievements of the mode, two a row, each
// cell with its look and its number; the heart area's pictures are the
// heart's own (heart, broken heart, thief, hourglass, finger, spinner),
// never the logo or the plain panel the layout was sketched with.
TEST_F(FriendCardGLTest, FriendCardFillsAchievementsAndDrawsHeartPictures)
{
    Lumora::SplashUIImp* menu = OpenMainMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    Lumora::FriendListData::FriendInfo* bo = Lumora::FriendListData::self->AddFriendIntoList("NPC002");
    ASSERT_NE(bo, nullptr);
    bo->base.name = "Bo";
    bo->level = 9;
    bo->quick.bestPlay = 12;
    bo->quick.bestStageOrFever = 3;
    bo->quick.bestCombo = 7;
    bo->quick.bestScore = 18000;
    bo->quick.goldMedals = 1;
    bo->quick.silverMedals = 2;
    bo->quick.bestRank = 1234.0f;
    bo->achievements[0] = 1;
    bo->achievements[1] = 2;
    bo->achievements[2] = 4;
    Lumora::GameData::self->SetGameMode(1);

    menu->MainMenuToInformation("NPC002");
    Frames(kMenuPagesSettleFrames);
    NPGUIWindow* page = PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false);
    ASSERT_NE(page, nullptr) << "the card is open";
    WriteScreen("menu-friend-card-achievements");

    auto* list = dynamic_cast<NPGUIListBoxBase*>(page->RecChildByName("NPGUIListBoxRow"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3u) << "three rows of two achievements";
    const char* const values[6] = {"12", "3", "7", "18,000", "3", "12%"};
    // What each number counts, said over it.
    const char* const captions[6] = {"ach_q_plays",      "ach_q_stage",     "ach_q_combo",
                                     "ach_info_score_q", "ach_cell_medals", "ach_cell_rank"};
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    ASSERT_NE(table, nullptr);
    for (uint32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto* item = dynamic_cast<Lumora::AchieveItemVisual*>(list->GetItem(row));
        ASSERT_NE(item, nullptr) << "the row is drawn";
        ASSERT_TRUE(item->m_bVisible);
        for (int side = 0; side < 2; ++side) {
            const int slot = 2 * int(row) + side;
            SCOPED_TRACE(slot);
            NPGUILabel* number = side == 0 ? item->m_pNumber1_Label : item->m_pNumber2_Label;
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->GetTextA(), values[slot]);
            NPGUILabel* caption = side == 0 ? item->m_pCaption1_Label : item->m_pCaption2_Label;
            ASSERT_NE(caption, nullptr) << "the number has no caption";
            EXPECT_TRUE(caption->m_bVisible);
            EXPECT_FALSE(caption->m_strText.empty());
            EXPECT_EQ(caption->m_strText, table->GetText(captions[slot]));
            for (int look = side; look < 6; look += 2) {
                NPGUIControl* panel = item->m_pAchieveItems_Panel[look];
                ASSERT_NE(panel, nullptr);
                EXPECT_EQ(panel->m_bVisible, look == slot) << "look " << look;
            }
        }
    }

    NPGUIControl* hearts = page->RecChildByName("Heart_Panel");
    ASSERT_NE(hearts, nullptr);
    EXPECT_GE(CountRealPictures(hearts), 20u);
    for (uint32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GE(CountRealPictures(list->GetItem(row)), 8u);
    }

    // The first heart of a player's own: the ready heart with its finger and
    // the collect button, captioned.
    auto* info = dynamic_cast<Lumora::InformationUIImp*>(page);
    ASSERT_NE(info, nullptr);
    info->ShowStealHeartFirstTime();
    Frames(kMenuPagesSettleFrames);
    WriteScreen("menu-friend-card-heart-ready");
    auto* collect = dynamic_cast<NPGUIButton*>(page->RecChildByName("Get_Button"));
    ASSERT_NE(collect, nullptr);
    EXPECT_TRUE(collect->m_bVisible && collect->GetParent()->m_bVisible);
    EXPECT_FALSE(collect->GetTextA().empty()) << "the collect button has no caption";
}

// The card's back button, on a card the main menu opened, gives the main
// menu back: the card goes, the menu shows and takes taps again.
TEST_F(FriendCardGLTest, BackButtonGoesBackToTheMainMenu)
{
    Lumora::SplashUIImp* menu = OpenMainMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    ASSERT_NE(Lumora::FriendListData::self->AddFriendIntoList("NPC002"), nullptr);
    menu->MainMenuToInformation("NPC002");
    Frames(kMenuPagesSettleFrames);
    NPGUIWindow* page = PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false);
    ASSERT_NE(page, nullptr) << "the card is open";
    auto* back = dynamic_cast<NPGUIButton*>(page->RecChildByName("back1_Button"));
    ASSERT_NE(back, nullptr);

    TapThroughTouch(back);
    Frames(kMenuPagesSettleFrames);
    EXPECT_EQ(PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false), nullptr) << "the card stays open";
    ASSERT_EQ(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false), menu);
    EXPECT_TRUE(menu->m_bVisible);
    auto* start = dynamic_cast<NPGUIButton*>(menu->RecChildByName("Start_Button"));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->m_bEnable) << "the menu's buttons stay disabled";
}


// The nearby page where no location can be found, tapped as a player does:
// its failure box comes, OK looks again and the box is there again, No
// thanks opens the help in the nearby page's place, and the help's close
// leads to the main menu, the nearby page gone with it.
class NearbyFailureGLTest : public MenuPagesGLBase
{
};

TEST_F(NearbyFailureGLTest, NoThanksLeadsThroughTheHelpToTheMainMenu)
{
    unsetenv("LUMORA_LOCATION");
    v3oLocationReset();
    Lumora::SplashUIImp* menu = OpenMainMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    MenuPagesLoader().EnterLBS(false);
    Frames(kMenuPagesSettleFrames);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr) << "no failure box over the nearby page";
    ASSERT_TRUE(BoxProbe::Shown(box->m_pConfirm21_Button, box));
    TapThroughTouch(box->m_pConfirm21_Button);
    Frames(kMenuPagesSettleFrames);
    box = BoxProbe::Only();
    ASSERT_NE(box, nullptr) << "OK looked again and the box did not come back";
    ASSERT_TRUE(BoxProbe::Shown(box->m_pCancel22_Button, box));
    TapThroughTouch(box->m_pCancel22_Button);
    Frames(kMenuPagesSettleFrames);
    NPGUIWindow* help = PanelCenter::self->GetPanel(Lumora::PT_QA, false);
    ASSERT_NE(help, nullptr) << "No thanks opened no help";
    auto* close = dynamic_cast<NPGUIButton*>(help->RecChildByName("Cancel_Button"));
    ASSERT_NE(close, nullptr);

    TapThroughTouch(close);
    Frames(kMenuPagesSettleFrames);
    EXPECT_EQ(PanelCenter::self->GetPanel(Lumora::PT_QA, false), nullptr) << "the help stays open";
    EXPECT_EQ(PanelCenter::self->GetPanel(Lumora::PT_LBS, false), nullptr) << "the nearby page stays";
    menu = dynamic_cast<Lumora::SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    ASSERT_NE(menu, nullptr) << "no main menu after the help";
    EXPECT_TRUE(menu->m_bVisible);
}

// One row of the main menu's ranking as the server sends it.
struct RankRowState
{
    int type; // SplashUI::ROW_FRIEND or ROW_SELF
    int rank;
    int score;
    int lastWeekScore;
    int level;
    int combo;
    bool canSendHeart;
    float heartTime;
    bool isNpc;
    const char* name;
};

// A list's worth of rows (the list shows four at once) in the states a
// row has: with a score, without one, with only last week's score; the
// own row accepting hearts or not, friend rows ready, cooling down,
// refusing, or a built-in character's.
struct RankRowsCase
{
    const char* name; // the pictures' names under <build>/screens/
    std::vector<RankRowState> rows;
};

const RankRowsCase kRankRowsCases[] = {
    {"no-score",
     {{Lumora::SplashUI::ROW_FRIEND, 1, 0, 0, 3, 0, true, 0.0f, false, "Ada"},
      {Lumora::SplashUI::ROW_FRIEND, 2, 0, 0, 2, 0, true, 0.0f, true, "Bo"},
      {Lumora::SplashUI::ROW_SELF, 3, 0, 0, 1, 0, true, 0.0f, false, "Player"},
      {Lumora::SplashUI::ROW_FRIEND, 4, 0, 0, 12, 0, false, 0.0f, false, "Cem"}}},
    {"last-week",
     {{Lumora::SplashUI::ROW_SELF, 1, 0, 1234567, 99, 0, false, 0.0f, false, "Player"},
      {Lumora::SplashUI::ROW_FRIEND, 2, 0, 98765, 45, 0, true, 3599.2f, false, "Dana"},
      {Lumora::SplashUI::ROW_FRIEND, 3, 0, 42000, 7, 0, true, 0.0f, false, "Eli"},
      {Lumora::SplashUI::ROW_FRIEND, 12, 0, 1200, 8, 0, true, 0.0f, false, "Fay"}}},
    {"scores",
     {{Lumora::SplashUI::ROW_FRIEND, 1, 9876543, 0, 99, 999, true, 0.0f, false, "Maximilian Alexander"},
      {Lumora::SplashUI::ROW_SELF, 2, 1234567, 0, 42, 88, true, 0.0f, false, "Player"},
      {Lumora::SplashUI::ROW_FRIEND, 3, 42000, 5000, 3, 12, true, 59.0f, false, "Gus"},
      {Lumora::SplashUI::ROW_FRIEND, 4, 15000, 0, 2, 5, false, 0.0f, false, "Hal"}}},
};

void PrintTo(const RankRowsCase& c, std::ostream* out)
{
    *out << c.name;
}

// The main menu's ranking rows in each state, in both modes' lists and in
// each language the table has, drawn on headless GL: every text a row
// shows lies whole inside its box, and no text runs into another text or a
// picture of the same row (the no-score caption once lay over the level).
class RankRowsGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<RankRowsCase>
{
protected:
    // The row's leaf controls on show (visible up to the row), but the
    // background and the row-wide information button, which sit under all.
    static void RankRowsDrawn(Lumora::RankItemVisual& row, NPGUIControl& control,
                              std::vector<NPGUIControl*>& out)
    {
        for (size_t i = 0; i < control.GetChildCount(); ++i) {
            NPGUIControl* child = control.GetChild(i);
            if (child == nullptr || !child->m_bVisible || child == static_cast<NPGUIControl*>(row.m_pBG_PictureCondition) ||
                child == static_cast<NPGUIControl*>(row.m_pInformation_Button))
                continue;
            if (child->GetChildCount() > 0)
                RankRowsDrawn(row, *child, out);
            else
                out.push_back(child);
        }
    }
    // Where the control draws: a label's text as the font engine places it
    // in its box, any other control its rectangle; empty for an empty label.
    static NPRect RankRowsInk(NPGUIControl* control, bool* cut)
    {
        *cut = false;
        auto* label = dynamic_cast<NPGUILabel*>(control);
        if (label == nullptr)
            return control->GetRenderRealRTAbs();
        if (label->m_strText.empty())
            return NPRect::Empty;
        const NPRect client = label->GetClientRect();
        const NPRect placed = NPFontImpl::sInstance->MearsureRect(
            label->m_strText, label->GetRealFontInfo(), label->GetRealFontDraw(), client, label->m_bTextSL,
            label->m_uTextAlign > NPGUILabel::kMaxAlign ? 0u : label->m_uTextAlign);
        *cut = placed.left < client.left || placed.right > client.right || placed.top < client.top ||
               placed.bottom > client.bottom;
        const NPVector2 at = label->GetRenderRealPTAbs();
        return NPRect(placed.left + int(at.x), placed.top + int(at.y), placed.right + int(at.x),
                      placed.bottom + int(at.y));
    }
    static void ExpectRowReadsCleanly(Lumora::RankItemVisual& row, const std::string& where)
    {
        std::vector<NPGUIControl*> drawn;
        RankRowsDrawn(row, row, drawn);
        std::vector<std::pair<NPGUIControl*, NPRect>> ink;
        for (NPGUIControl* control : drawn) {
            bool cut = false;
            const NPRect r = RankRowsInk(control, &cut);
            if (r.right <= r.left || r.bottom <= r.top)
                continue;
            EXPECT_FALSE(cut) << where << ": \"" << static_cast<NPGUILabel*>(control)->GetTextA()
                              << "\" runs out of " << control->GetName();
            ink.emplace_back(control, r);
        }
        for (size_t a = 0; a < ink.size(); ++a)
            for (size_t b = a + 1; b < ink.size(); ++b) {
                if (dynamic_cast<NPGUILabel*>(ink[a].first) == nullptr &&
                    dynamic_cast<NPGUILabel*>(ink[b].first) == nullptr)
                    continue; // two pictures: the art's own business
                const NPRect o = ink[a].second.GetIntersection(ink[b].second);
                EXPECT_TRUE(o.right <= o.left || o.bottom <= o.top)
                    << where << ": " << ink[a].first->GetName() << " runs into " << ink[b].first->GetName();
            }
    }
    // The mode's tab shown as a player taps it: by its button on the tab.
    void ShowRankTab(Lumora::SplashUIImp& menu, int mode)
    {
        auto* tab = dynamic_cast<NPGUITab*>(menu.RecChildByName("Rank_Tab"));
        ASSERT_NE(tab, nullptr);
        NPGUIControl* page = menu.RecChildByName(mode == 1 ? "RankTabPage1" : "RankTabPage2");
        ASSERT_NE(page, nullptr);
        const NPVector2 at = tab->GetRenderRealPTAbs();
        for (const auto& [tabPage, r] : tab->GetToggleRects())
            if (static_cast<NPGUIControl*>(tabPage) == page) {
                const int32_t x = int32_t(at.x) + (r.left + r.right) / 2;
                const int32_t y = int32_t(at.y) + (r.top + r.bottom) / 2;
                NPGUITouchProc::sInstance->OnTouchDown(5, x, y, 0, 0);
                NPGUITouchProc::sInstance->OnTouchRise(5, x, y, 0, 0);
            }
        Frames(kMenuPagesSettleFrames);
        ASSERT_TRUE(page->m_bVisible) << "tab " << mode << " did not open";
    }
};

TEST_P(RankRowsGLTest, EveryRowStateReadsCleanly)
{
    const RankRowsCase& c = GetParam();
    Lumora::SplashUIImp* menu = EnterMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    const int language = NPConfig::mGlobalLang;
    for (const int mode : {1, 2}) {
        ShowRankTab(*menu, mode);
        for (const int lang : {0, 1}) {
            NPConfig::mGlobalLang = lang;
            Lumora::SplashUI::RankDataPack pack;
            for (const RankRowState& s : c.rows) {
                Lumora::SplashUI::RankData& row = pack.Add(mode, s.type);
                row.rank = s.rank;
                row.score = s.score;
                row.lastWeekScore = s.lastWeekScore;
                row.level = s.level;
                row.combo = s.combo;
                row.canSendHeart = s.canSendHeart;
                row.heartTime = s.heartTime;
                row.isNpc = s.isNpc;
                row.name = s.name;
                row.playerId = std::string("row-") + s.name;
            }
            menu->SetRankData(mode, Lumora::SplashUIImp::RANK_MODE_TOP, pack.Rows());
            Frames(4);
            const std::string where =
                std::string(c.name) + (mode == 1 ? " quick" : " endless") + " language " + std::to_string(lang);
            int shown = 0;
            for (const Lumora::RankItem& item : menu->GetRankInfo(mode).m_Items) {
                Lumora::RankItemVisual* visual = item.BoundVisual();
                if (visual == nullptr || !visual->m_bVisible)
                    continue;
                ++shown;
                ExpectRowReadsCleanly(*visual, where + " rank " + std::to_string(item.m_pRankData->rank));
            }
            EXPECT_EQ(shown, int(c.rows.size())) << where << ": the list shows every row";
            WriteScreen(std::string("menu-rank-rows-") + c.name + (mode == 1 ? "-quick" : "-endless") +
                        (lang == 0 ? "" : "-de"));
            // Rows drawn from this pack go before it does.
            menu->SetRankData(mode, Lumora::SplashUIImp::RANK_MODE_TOP, {});
            Frames(1);
        }
    }
    NPConfig::mGlobalLang = language;
}

INSTANTIATE_TEST_SUITE_P(MainMenu, RankRowsGLTest, ::testing::ValuesIn(kRankRowsCases),
                         &MenuPagesTestName<RankRowsCase>);

// The feedback page as its layout sets it out: the message box at its own
// size and length limit, the characters left beside it, the account line
// naming the account (not a template's "On"/"Off"), a typed message drawn
// where the player reads it, and the thanks box's words whole in their box.
class FeedbackPageGLTest : public MenuPagesGLBase
{
};

TEST_F(FeedbackPageGLTest, MessageBoxAccountLineAndThanksReadWhole)
{
    auto* page = dynamic_cast<Lumora::MailFeedbackUIImp*>(OpenOverMenu(&MenuPagesOpenFeedback, Lumora::PT_MAIL_FEEDBACK));
    ASSERT_NE(page, nullptr);
    auto* box = dynamic_cast<NPGUIMultiEditBox*>(page->RecChildByName("Message_Box"));
    auto* left = dynamic_cast<NPGUILabel*>(page->RecChildByName("number_Label"));
    auto* account = dynamic_cast<NPGUILabelCondition*>(page->RecChildByName("Account_LabelCondition"));
    ASSERT_TRUE(box != nullptr && left != nullptr && account != nullptr);

    const NPRect r = box->GetRenderRealRTAbs();
    EXPECT_FLOAT_EQ(r.right - r.left, 560.0f);
    EXPECT_FLOAT_EQ(r.bottom - r.top, 200.0f);
    EXPECT_EQ(box->GetMaxLength(), 200u);
    EXPECT_EQ(left->GetTextA(), "200");
    EXPECT_GT(GlyphShare(*left), 0.02) << "the characters left are not drawn";

    const char* const accountKeys[] = {"feedback_account_tessel", "feedback_account_mivo"};
    ASSERT_EQ(account->m_RenderTextList.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(account->m_RenderTextList[i].m_strTextKey, accountKeys[i]);
        EXPECT_FALSE(account->m_RenderTextList[i].m_strText.empty()) << accountKeys[i];
    }

    box->SetTextA("Hello from the walk");
    Frames(2);
    WriteScreen("feedback-typed");
    EXPECT_GT(GlyphShare(*box), 0.01) << "the typed message does not show on the box";

    auto* waiting = dynamic_cast<Lumora::WaitingUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_WAITING, true));
    ASSERT_NE(waiting, nullptr);
    waiting->BringToFront();
    waiting->ShowMessage(Lumora::GetTranslation(Lumora::MailFeedbackUIImp::TEXT_SENT), true, nullptr, nullptr,
                         nullptr);
    Frames(kMenuPagesSettleFrames);
    WriteScreen("feedback-thanks");
    auto* thanks = dynamic_cast<NPGUILabel*>(waiting->RecChildByName("Message_LabelLabel"));
    ASSERT_NE(thanks, nullptr);
    ASSERT_TRUE(thanks->m_bVisible);
    const std::wstring words = thanks->m_strText;
    ASSERT_FALSE(words.empty());
    const NPRect client = thanks->GetClientRect();
    NPFontImpl& fonts = *NPFontImpl::sInstance;
    if (thanks->m_bTextSL)
        EXPECT_LE(fonts.MearsureSizeW(words, thanks->GetRealFontInfo(), thanks->GetRealFontDraw()),
                  client.right - client.left)
            << "the thanks run past their box";
    else
        EXPECT_LE(fonts.MearsureSizeH(words, thanks->GetRealFontInfo(), thanks->GetRealFontDraw(), client, false),
                  client.bottom - client.top)
            << "the thanks run past their box";
    const NPRect inside = thanks->GetParent()->GetRenderRealRTAbs();
    const NPRect own = thanks->GetRenderRealRTAbs();
    EXPECT_TRUE(own.left >= inside.left && own.right <= inside.right) << "the thanks stand out of their box";
    EXPECT_GT(GlyphShare(*thanks), 0.02);
}

// The help page's entries each show their number and title above the
// answer, and its arrows point up and down (the GUI frames "arrow_up" and
// "arrow_down"): at the top, only the one pointing down.
class QAPageGLTest : public MenuPagesGLBase
{
};

TEST_F(QAPageGLTest, EntriesShowNumbersAndTitlesAndTheArrowPointsDown)
{
    constexpr uint32_t kArrowUpFrame = 40, kArrowDownFrame = 41;
    NPGUIWindow* page = OpenOverMenu([](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterQA(&menu, false); },
                                     Lumora::PT_QA);
    ASSERT_NE(page, nullptr);
    WriteScreen("menu-qa-top");
    auto* scroll = page->RecChildByName("Q&A_ScrollPanel");
    ASSERT_NE(scroll, nullptr);
    std::vector<NPGUIControl*> entries;
    for (size_t i = 0; i < scroll->GetChildCount(); ++i)
        if (scroll->GetChild(i)->RecChildByName("A_Label") != nullptr)
            entries.push_back(scroll->GetChild(i));
    ASSERT_EQ(entries.size(), size_t(Lumora::QAUIImp::QA_RULES_NUM));
    for (int i = 0; i < Lumora::QAUIImp::QA_RULES_NUM; ++i) {
        SCOPED_TRACE(i);
        NPGUIControl* entry = entries[size_t(i)];
        auto* number = dynamic_cast<NPGUILabel*>(entry->RecChildByName("Number_Label"));
        auto* title = dynamic_cast<NPGUILabel*>(entry->RecChildByName("Tittle_Label"));
        auto* answer = dynamic_cast<NPGUILabel*>(entry->RecChildByName("A_Label"));
        ASSERT_TRUE(number != nullptr && title != nullptr && answer != nullptr);
        EXPECT_EQ(number->GetTextA(), std::to_string(i + 1));
        EXPECT_EQ(title->GetTextA(), Lumora::GetTranslation(Lumora::QAUIImp::TEXT_FIRST + 3 * i));
        const NPRect n = number->GetRenderRealRTAbs(), t = title->GetRenderRealRTAbs(), a = answer->GetRenderRealRTAbs();
        EXPECT_LE(n.right, t.left) << "the number runs into the title";
        EXPECT_LE(t.bottom, a.top) << "the title runs into the answer";
        if (i == 0) {
            EXPECT_GT(GlyphShare(*number), 0.02) << "the first number is not drawn";
            EXPECT_GT(GlyphShare(*title), 0.02) << "the first title is not drawn";
        }
    }
    NPGUIControl* up = page->RecChildByName("Arrow1_Picture");
    NPGUIControl* down = page->RecChildByName("Arrow2_Picture");
    ASSERT_TRUE(up != nullptr && down != nullptr);
    ASSERT_EQ(up->m_BackFrame.size(), 1u);
    ASSERT_EQ(down->m_BackFrame.size(), 1u);
    EXPECT_EQ(up->m_BackFrame[0].m_Frame.m_uFrameID, kArrowUpFrame);
    EXPECT_EQ(down->m_BackFrame[0].m_Frame.m_uFrameID, kArrowDownFrame);
    EXPECT_FALSE(up->m_bVisible);
    EXPECT_TRUE(down->m_bVisible);
}

} // namespace

// A box opened with no page to hold it (the connection-lost box) goes on the
// waiting page, whose half-transparent backdrop dims the pages below: they
// stay readable through it, darker, never lost to a black screen.
class BoxOverPageGLTest : public MenuPagesGLBase
{
};

TEST_F(BoxOverPageGLTest, BoxOnTheWaitingPageDimsThePageBelow)
{
    Lumora::SplashUIImp* menu = OpenMainMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    Lumora::GameData::self->SetLoginRewardDay(2);
    auto* reward = MenuPagesRaise(Lumora::PT_LOGIN_REWARD);
    ASSERT_NE(reward, nullptr);
    Frames(kMenuPagesSettleFrames);
    const std::vector<uint32_t> before = Pixels();

    Lumora::ShowGameBox(nullptr, "Connection problem", "The connection to the game server was interrupted.", nullptr,
                        nullptr, Lumora::BOX_ONE_BUTTON);
    Frames(kMenuPagesSettleFrames);
    NPGUIWindow* waiting = PanelCenter::self->GetPanel(Lumora::PT_WAITING, false);
    ASSERT_NE(waiting, nullptr) << "the box's page is open";
    ASSERT_TRUE(waiting->m_bVisible);
    ASSERT_TRUE(reward->m_bVisible);
    WriteScreen("box-over-login-reward");
    const std::vector<uint32_t> after = Pixels();

    // Outside the box (600 x 400 in the middle), every bright pixel of the
    // page shows at about half its brightness.
    const NPRect box(kWidth / 2 - 300, kHeight / 2 - 200, kWidth / 2 + 300, kHeight / 2 + 200);
    long bright = 0, dimmed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                continue;
            const uint32_t p = before[static_cast<size_t>(y * kWidth + x)];
            const uint32_t q = after[static_cast<size_t>(y * kWidth + x)];
            int lit = 0;
            bool half = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int was = int((p >> shift) & 0xFF), now = int((q >> shift) & 0xFF);
                lit = std::max(lit, was);
                half = half && std::abs(now - was / 2) <= 8;
            }
            if (lit < 64)
                continue;
            ++bright;
            dimmed += half ? 1 : 0;
        }
    ASSERT_GT(bright, long(kWidth * kHeight / 4)) << "the page lights the screen";
    EXPECT_GT(double(dimmed) / double(bright), 0.95) << "the page below the box is dimmed, not hidden";
}

// The top ten's buttons on each of its views, as a player sees them: a
// filled face under the caption (not a bare outline with the page showing
// through) and the caption in the middle of that face, not in its corner.
struct TopTenButtonsCase
{
    const char* name; // also the picture's name under <build>/screens/
    void (*show)(Lumora::TopTenUIImp& page);
    std::vector<const char*> buttons;
};

void PrintTo(const TopTenButtonsCase& c, std::ostream* out)
{
    *out << c.name;
}

const TopTenButtonsCase kTopTenButtonsCases[] = {
    {"top-ten-quick-bronze", [](Lumora::TopTenUIImp& page) { page.ShowQuickCrown(2); }, {"OK4_Button"}},
    {"top-ten-endless-gold", [](Lumora::TopTenUIImp& page) { page.ShowEndlessCrown(0); },
     {"OK_Button", "Show_Button"}},
    {"top-ten-list", [](Lumora::TopTenUIImp& page) { page.EnterTopTenRankList(true); }, {"OK2_Button"}},
};

class TopTenButtonsGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<TopTenButtonsCase>
{
};

TEST_P(TopTenButtonsGLTest, ButtonsShowAFaceWithTheCaptionInItsMiddle)
{
    const TopTenButtonsCase& c = GetParam();
    ASSERT_NE(EnterMenu(), nullptr) << "the main menu never came";
    auto* page = dynamic_cast<Lumora::TopTenUIImp*>(MenuPagesRaise(Lumora::PT_TOP_TEN));
    ASSERT_NE(page, nullptr);
    c.show(*page);
    Frames(kMenuPagesSettleFrames);
    WriteScreen(c.name);
    for (const char* name : c.buttons) {
        SCOPED_TRACE(name);
        auto* button = dynamic_cast<NPGUIButton*>(page->RecChildByName(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->m_bVisible && button->GetParent()->m_bVisible);
        const NPRect r = button->GetRenderRealRTAbs();
        const std::string caption = button->GetTextA();
        ASSERT_FALSE(caption.empty());

        // The caption's glyphs: the pixels that change when it goes.
        const std::vector<uint32_t> with = Pixels();
        button->SetTextA("");
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> bare = Pixels();
        double sumX = 0, sumY = 0;
        long glyphs = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(kHeight, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(kWidth, int(r.right)); ++x)
                if (with[static_cast<size_t>(y * kWidth + x)] != bare[static_cast<size_t>(y * kWidth + x)]) {
                    sumX += x;
                    sumY += y;
                    ++glyphs;
                }
        ASSERT_GT(glyphs, 50) << "the caption draws nothing";
        const float w = float(r.right - r.left), h = float(r.bottom - r.top);
        EXPECT_NEAR(sumX / double(glyphs), (r.left + r.right) / 2.0, w * 0.1) << "the caption stands off the middle";
        EXPECT_NEAR(sumY / double(glyphs), (r.top + r.bottom) / 2.0, h * 0.2) << "the caption stands off the middle";

        // The face: without its caption, the button's inside (well clear of
        // its edge) is drawn by the button, not by the page below it.
        const NPRect inside(r.left + 14, r.top + 14, r.right - 14, r.bottom - 14);
        button->m_bVisible = false;
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> gone = Pixels();
        button->m_bVisible = true;
        button->SetTextA(caption);
        v3oFrameWorkRender();
        glFinish();
        EXPECT_GT(Changed(bare, gone, inside), 0.5) << "the button is a bare outline";
    }
}

INSTANTIATE_TEST_SUITE_P(TopTen, TopTenButtonsGLTest, ::testing::ValuesIn(kTopTenButtonsCases),
                         MenuPagesTestName<TopTenButtonsCase>);

// The list's tab header with either tab selected and the player placed in
// both modes: each tab shows its name (nothing drawn over it), and each
// placing medal stands on its own mode's tab and is seen; nothing else of
// the header is drawn outside the two tabs.
class TopTenTabsGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TopTenTabsGLTest, EachTabShowsItsNameAndItsPlacingMedal)
{
    const bool quickTab = GetParam();
    ASSERT_NE(EnterMenu(), nullptr) << "the main menu never came";
    auto* page = dynamic_cast<Lumora::TopTenUIImp*>(MenuPagesRaise(Lumora::PT_TOP_TEN));
    ASSERT_NE(page, nullptr);
    page->EnterTopTenRankList(quickTab);
    Frames(kMenuPagesSettleFrames);
    // The marks a player placed in both modes gets, as the page shows them.
    const std::vector<const char*> marks =
        quickTab ? std::vector<const char*>{"PlaceQM2_PictureCondition", "PlaceEM_PictureCondition"}
                 : std::vector<const char*>{"PlaceQM_PictureCondition", "PlaceEM2_PictureCondition"};
    for (const char* name : marks) {
        NPGUIControl* mark = page->RecChildByName(name);
        ASSERT_NE(mark, nullptr) << name;
        mark->m_bVisible = true;
    }
    v3oFrameWorkRender();
    glFinish();
    WriteScreen(quickTab ? "top-ten-tabs-quick" : "top-ten-tabs-endless");

    NPGUIControl* tabs = page->RecChildByName("Tab_Panel");
    NPGUIControl* quick = page->RecChildByName("Quick_Tab");
    NPGUIControl* endless = page->RecChildByName("Endless_Tab");
    ASSERT_TRUE(tabs != nullptr && quick != nullptr && endless != nullptr);
    // Hiding a control of the header must change what is seen in its box.
    auto drawn = [&](NPGUIControl* c) {
        const std::vector<uint32_t> with = Pixels();
        c->m_bVisible = false;
        v3oFrameWorkRender();
        glFinish();
        const std::vector<uint32_t> without = Pixels();
        c->m_bVisible = true;
        v3oFrameWorkRender();
        glFinish();
        return Changed(with, without, c->GetRenderRealRTAbs());
    };
    auto inside = [](NPGUIControl* c, NPGUIControl* box) {
        const NPRect r = c->GetRenderRealRTAbs(), b = box->GetRenderRealRTAbs();
        return r.left >= b.left && r.right <= b.right && r.top >= b.top && r.bottom <= b.bottom;
    };
    std::vector<NPGUIControl*> names;
    for (const char* name : {quickTab ? "Quickselect_Label" : "quick_Label", quickTab ? "endless_Label" : "Endlessselect_Label"}) {
        SCOPED_TRACE(name);
        auto* label = dynamic_cast<NPGUILabel*>(page->RecChildByName(name));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->m_bVisible);
        EXPECT_FALSE(label->GetTextA().empty());
        EXPECT_GT(drawn(label), 0.02) << "the tab's name is not seen";
        names.push_back(label);
    }
    for (const char* name : marks) {
        SCOPED_TRACE(name);
        NPGUIControl* mark = page->RecChildByName(name);
        const bool quickMark = std::string(name).find("QM") != std::string::npos;
        EXPECT_TRUE(inside(mark, quickMark ? quick : endless)) << "the medal stands off its mode's tab";
        EXPECT_GT(drawn(mark), 0.2) << "the medal is not seen";
        const NPRect m = mark->GetRenderRealRTAbs();
        for (NPGUIControl* label : names) {
            const NPRect l = label->GetRenderRealRTAbs();
            EXPECT_TRUE(m.right <= l.left || m.left >= l.right || m.bottom <= l.top || m.top >= l.bottom)
                << "the medal covers " << label->GetName();
        }
    }
    // Nothing shown in the header stands outside the two tabs.
    std::vector<NPGUIControl*> stack{tabs};
    while (!stack.empty()) {
        NPGUIControl* c = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < c->GetChildCount(); ++i)
            stack.push_back(c->GetChild(i));
        if (c == tabs || c == quick || c == endless || !c->m_bVisible || !c->GetParent()->m_bVisible)
            continue;
        EXPECT_TRUE(inside(c, quick) || inside(c, endless)) << c->GetName() << " stands outside the tabs";
    }
}

INSTANTIATE_TEST_SUITE_P(TopTen, TopTenTabsGLTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Quick" : "Endless"; });

// The achievement ranking opened from the main menu, its server out of
// reach so that its rows show what nobody holds: the back icon, the names
// of the shown tabs and the texts of the first row are all seen, not
// covered by the row's own button or by the tab pictures.
class AchieveRankGLTest : public MenuPagesGLBase
{
protected:
    // The page opened over the main menu with its request failed (no
    // server), its show animations ended; null (with the reason) when
    // either never came.
    Lumora::AchieveRankUIImp* OpenWithoutData()
    {
        auto* page = dynamic_cast<Lumora::AchieveRankUIImp*>(OpenOverMenu(
            [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterAchieveRank(&menu); }, Lumora::PT_ACHIEVE_RANK));
        if (page == nullptr)
            return nullptr;
        page->ResponseAchieveDataFailure(0, 0);
        Frames(4);
        return page;
    }
};

TEST_F(AchieveRankGLTest, BackIconTabNamesAndRowTextsAreDrawn)
{
    Lumora::AchieveRankUIImp* page = OpenWithoutData();
    ASSERT_NE(page, nullptr);
    WriteScreen("achieve-rank");
    EXPECT_EQ(BlackCorners(), 0) << "the ranking leaves the screen's corners black";

    NPGUIControl* back = page->RecChildByName("back_Button");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_bVisible);
    EXPECT_GT(ShareDrawn(*back), 0.3) << "the back icon is not seen";

    // The quick tab is the one shown first: its selected name and the
    // endless tab's plain one.
    for (const char* name : {"Quickselected_Label", "Endless_Label"}) {
        SCOPED_TRACE(name);
        auto* label = dynamic_cast<NPGUILabel*>(page->RecChildByName(name));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->m_bVisible);
        EXPECT_FALSE(label->GetTextA().empty()) << "the tab has no name";
        EXPECT_GT(GlyphShare(*label), 0.02) << "the tab's name is not seen";
    }

    auto* list = dynamic_cast<NPGUIListBoxBase*>(page->RecChildByName("RankBox1_ListBoxCol"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetItemCount(), 0u) << "the ranking shows no rows";
    auto* row = dynamic_cast<Lumora::AchieveRankVisual*>(list->GetItem(0));
    ASSERT_NE(row, nullptr);
    for (NPGUILabel* label : {row->m_pInfo_Label, row->m_pName_Label}) {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->GetName());
        ASSERT_TRUE(label->m_bVisible);
        EXPECT_FALSE(label->GetTextA().empty()) << "the row left its text empty";
        EXPECT_GT(GlyphShare(*label), 0.01) << "the row's text is not seen";
    }
}

// The nearby players page in either mode: both mode names are seen over
// their pictures, the chosen mode's and the other's.
class NearbyPlayersGLTest : public MenuPagesGLBase
{
};

TEST_F(NearbyPlayersGLTest, TabNamesAreSeenInEitherMode)
{
    ASSERT_NE(EnterMenu(), nullptr) << "the main menu never came";
    MenuPagesLoader().EnterLBS(false);
    Frames(kMenuPagesSettleFrames);
    auto* page = dynamic_cast<Lumora::LBSUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_LBS, false));
    ASSERT_NE(page, nullptr);
    struct ModeNames
    {
        int mode;
        std::vector<const char*> shown;
        const char* screen;
    };
    const ModeNames modes[] = {
        {1, {"Quick1_Label", "endless2_Label"}, "nearby-quick"},
        {2, {"Quick2_Label", "endless1_Label"}, "nearby-endless"},
    };
    for (const ModeNames& m : modes) {
        SCOPED_TRACE(m.mode);
        page->InitUI(m.mode);
        Frames(kMenuPagesSettleFrames);
        WriteScreen(m.screen);
        for (const char* name : m.shown) {
            SCOPED_TRACE(name);
            auto* label = dynamic_cast<NPGUILabel*>(page->RecChildByName(name));
            ASSERT_NE(label, nullptr);
            ASSERT_TRUE(label->m_bVisible);
            EXPECT_FALSE(label->GetTextA().empty()) << "the tab has no name";
            EXPECT_GT(GlyphShare(*label), 0.02) << "the tab's name is not seen";
        }
    }
}

// A tap on a mode's name, where the player sees its tab, reaches the tab
// through the touch path (the names and their pictures take no touch): the
// mode's page shows with its rows, its name looks chosen and the other's
// plain. Endless first, then back to quick.
TEST_F(AchieveRankGLTest, TappingAModeNameShowsThatModesRowsAndTabLook)
{
    Lumora::AchieveRankUIImp* page = OpenWithoutData();
    ASSERT_NE(page, nullptr);

    struct TabTap
    {
        const char* tapped; // the name the player taps
        int mode;
        const char* shownPage;
        const char* hiddenPage;
        const char* list;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
        const char* screen;
    };
    const TabTap taps[] = {
        {"Endless_Label", 2, "RankTabPage2", "RankTabPage1", "RankBox2_ListBoxCol",
         {"Endlessselected_Label", "Endlessselected_Picture", "Quick_Label", "Quick_PictureCondition"},
         {"Endless_Label", "Endless_PictureCondition", "Quickselected_Label", "Quickselected_Picture"},
         "achieve-rank-endless"},
        {"Quick_Label", 1, "RankTabPage1", "RankTabPage2", "RankBox1_ListBoxCol",
         {"Quickselected_Label", "Quickselected_Picture", "Endless_Label", "Endless_PictureCondition"},
         {"Quick_Label", "Quick_PictureCondition", "Endlessselected_Label", "Endlessselected_Picture"},
         "achieve-rank-quick"},
    };
    for (const TabTap& t : taps) {
        SCOPED_TRACE(t.tapped);
        NPGUIControl* name = page->RecChildByName(t.tapped);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(name->m_bVisible) << "the player cannot see the tab tapped";
        TapThroughTouch(name);
        Frames(kMenuPagesSettleFrames);
        WriteScreen(t.screen);

        EXPECT_EQ(page->m_eMode, t.mode);
        NPGUIControl* shownPage = page->RecChildByName(t.shownPage);
        NPGUIControl* hiddenPage = page->RecChildByName(t.hiddenPage);
        ASSERT_TRUE(shownPage != nullptr && hiddenPage != nullptr);
        EXPECT_TRUE(shownPage->m_bVisible) << "the tapped mode's page did not open";
        EXPECT_FALSE(hiddenPage->m_bVisible);
        auto* list = dynamic_cast<NPGUIListBoxBase*>(page->RecChildByName(t.list));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), uint32_t(Lumora::AchieveRankUIImp::ROWS)) << "the mode's rows are missing";
        for (const char* shown : t.shown) {
            NPGUIControl* c = page->RecChildByName(shown);
            ASSERT_NE(c, nullptr) << shown;
            EXPECT_TRUE(c->m_bVisible) << shown;
            if (auto* label = dynamic_cast<NPGUILabel*>(c)) {
                EXPECT_FALSE(label->GetTextA().empty()) << shown;
                EXPECT_GT(GlyphShare(*label), 0.02) << shown << ": the tab's name is not seen";
            }
        }
        for (const char* hidden : t.hidden) {
            NPGUIControl* c = page->RecChildByName(hidden);
            ASSERT_NE(c, nullptr) << hidden;
            EXPECT_FALSE(c->m_bVisible) << hidden;
        }
    }
}

// The screen as composed, every page and box the desktop shows one over
// another, under the rules the walk's probe holds it to (no control outside
// its box, no caption cut by a box over it unless that box dims the page, a
// box over a dimmed page holding its buttons):
// the boxes a player opens over the main menu's pages.
struct ComposedCase
{
    const char* name; // also the picture's name under <build>/screens/
    void (*open)(MenuPagesGLBase& fixture, Lumora::SplashUIImp& menu);
};

void PrintTo(const ComposedCase& c, std::ostream* out)
{
    *out << c.name;
}

class ComposedScreenGLTest : public MenuPagesGLBase, public ::testing::WithParamInterface<ComposedCase>
{
public:
    void Settle() { Frames(kMenuPagesSettleFrames); }
    // The faults of the screen now, each as "RULE PATH: WHAT".
    static std::vector<std::string> Faults()
    {
        std::vector<std::string> said;
        for (const NPGUIComposedCheck::Fault& f :
             NPGUIComposedCheck::Check(*NPGUIDesktop::sInstance, NPRect(0, 0, kWidth, kHeight))) {
            std::string path;
            for (const NPGUIControl* c = f.control; c != nullptr; c = c->GetParent())
                if (!c->GetName().empty())
                    path = path.empty() ? c->GetName() : c->GetName() + "/" + path;
            said.push_back(std::string(f.rule) + " " + path + ": " + f.what);
        }
        return said;
    }
    // Rows a case hands the main menu, kept as the menu's wrapper keeps
    // them while the menu shows them.
    Lumora::SplashUI::RankDataPack rows;
};

const ComposedCase kComposedCases[] = {
    // The language chooser over the options page: the page's words it cuts
    // lie under its veil.
    {"composed-language-chooser",
     [](MenuPagesGLBase& fixture, Lumora::SplashUIImp& menu) {
         MenuPagesLoader().EnterOption(&menu);
         static_cast<ComposedScreenGLTest&>(fixture).Settle();
         auto* options = dynamic_cast<Lumora::OptionUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_OPTION, false));
         ASSERT_NE(options, nullptr);
         ASSERT_NE(options->m_pLanguage_Button, nullptr);
         options->m_pLanguage_Button->Show(false);
         NPGUIEventArgs args(options->m_pLanguage_Button);
         options->OnEventButtonClick(args);
         static_cast<ComposedScreenGLTest&>(fixture).Settle();
         ASSERT_TRUE(options->m_pLanguage_Panel->m_bVisible) << "the chooser never opened";
     }},
    // The logout's question over the options page's switches and lines.
    {"composed-box-over-options",
     [](MenuPagesGLBase& fixture, Lumora::SplashUIImp& menu) {
         MenuPagesLoader().EnterOption(&menu);
         static_cast<ComposedScreenGLTest&>(fixture).Settle();
         auto* options = dynamic_cast<Lumora::OptionUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_OPTION, false));
         ASSERT_NE(options, nullptr);
         NPGUIEventArgs args(options->m_plogout_Button);
         options->OnEventButtonClick(args);
         ASSERT_EQ(BoxProbe::Open().size(), 1u);
     }},
    // The main menu's ranking with more rows than it shows at once: whole
    // rows, and the scroll bar telling there are more.
    {"composed-ranking-of-six",
     [](MenuPagesGLBase& fixture, Lumora::SplashUIImp& menu) {
         Lumora::SplashUI::RankDataPack& pack = static_cast<ComposedScreenGLTest&>(fixture).rows;
         const char* names[] = {"Ada", "Bo", "Cy", "Di", "Ed"};
         for (int i = 0; i < 5; ++i) {
             Lumora::SplashUI::RankData& row = pack.Add(1, 4);
             row.rank = i + 1;
             row.score = 18000 - 1000 * i;
             row.level = 3;
             row.name = names[i];
             row.playerId = std::string("row-") + names[i];
             row.isNpc = true;
         }
         pack.Add(1, 3);
         menu.SetRankData(1, Lumora::SplashUIImp::RANK_MODE_TOP, pack.Rows());
     }},
    // An achievement's box over a friend's card, as its cell's button
    // opens it.
    {"composed-card-achievement",
     [](MenuPagesGLBase& fixture, Lumora::SplashUIImp& menu) {
         Lumora::FriendListData::FriendInfo* bo = Lumora::FriendListData::self->AddFriendIntoList("NPC002");
         ASSERT_NE(bo, nullptr);
         bo->base.name = "Bo";
         bo->level = 2;
         menu.MainMenuToInformation("NPC002");
         static_cast<ComposedScreenGLTest&>(fixture).Settle();
         NPGUIWindow* card = PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false);
         ASSERT_NE(card, nullptr);
         auto* list = dynamic_cast<NPGUIListBoxBase*>(card->RecChildByName("NPGUIListBoxRow"));
         ASSERT_NE(list, nullptr);
         auto* cell = dynamic_cast<Lumora::AchieveItemVisual*>(list->GetItem(0));
         ASSERT_TRUE(cell != nullptr && cell->m_pAchive1_Button != nullptr);
         NPGUIEventArgs args(cell->m_pAchive1_Button);
         cell->OnEventButtonClick(args);
         static_cast<ComposedScreenGLTest&>(fixture).Settle();
         ASSERT_TRUE(card->RecChildByName("Achive_Panel")->m_bVisible) << "the achievement's box never opened";
     }},
};

TEST_P(ComposedScreenGLTest, ScreenAsComposedKeepsItsRules)
{
    const ComposedCase& c = GetParam();
    Lumora::SplashUIImp* menu = OpenMainMenu();
    ASSERT_NE(menu, nullptr) << "the main menu is up";
    c.open(*this, *menu);
    if (HasFatalFailure())
        return;
    Settle();
    WriteScreen(c.name);
    const std::vector<std::string> faults = Faults();
    std::string list;
    for (const std::string& f : faults)
        list += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << c.name << ":" << list;
    BoxProbe::CloseAll();
}

INSTANTIATE_TEST_SUITE_P(MainMenu, ComposedScreenGLTest, ::testing::ValuesIn(kComposedCases),
                         &MenuPagesTestName<ComposedCase>);
