#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "FixedStepGLFixture.h"
#include "Game.h"
#include "GameData.h"
#include "LBSPaperUIImp.h"
#include "LumoraLoader.h"
#include "MailFeedbackUIImp.h"
#include "NPRect.h"
#include "PanelCenter.h"
#include "ScreenPicture.h"
#include "ServerListDB.h"
#include "ServerSelectUIImp.h"
#include "ShopMessages.h"
#include "ShopUIImp.h"
#include "SplashUIImp.h"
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

const MenuPageCase kMenuPageCases[] = {
    {"menu-shop", Lumora::PT_SHOP, "Panel",
     [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterShop(Lumora::ShopUIImp::TYPE_COIN, &menu); }},
    {"menu-mailbox", Lumora::PT_MAIL_HEART, "Mail_Panel",
     [](Lumora::SplashUIImp& menu) {
         menu.Hide(true);
         MenuPagesLoader().EnterMailHeart();
     }},
    {"menu-options", Lumora::PT_OPTION, "Content_Panel",
     [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterOption(&menu); }},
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
    {"menu-qa", Lumora::PT_QA, "Q&A_Panel", [](Lumora::SplashUIImp& menu) { MenuPagesLoader().EnterQA(&menu, true); }},
    {"menu-feedback", Lumora::PT_MAIL_FEEDBACK, "NPGUIPanel",
     [](Lumora::SplashUIImp&) {
         if (auto* feedback = dynamic_cast<Lumora::MailFeedbackUIImp*>(MenuPagesRaise(Lumora::PT_MAIL_FEEDBACK)))
             feedback->InitFeedbackUI();
     }},
    {"menu-server", Lumora::PT_SERVER_SELECT, "Server_Panel",
     [](Lumora::SplashUIImp&) {
         auto* server = dynamic_cast<Lumora::ServerSelectUIImp*>(MenuPagesRaise(Lumora::PT_SERVER_SELECT));
         if (server != nullptr && Lumora::ServerListDB::self != nullptr)
             server->SetServers(nullptr, Lumora::ServerListDB::self->GetServers());
     }},
    {"menu-board", Lumora::PT_BOARD, "Board_Panel", [](Lumora::SplashUIImp&) { MenuPagesLoader().EnterBoard(); }},
};

// The game on a headless GL context, at its main menu.
class MenuPagesGLBase : public FixedStepGLFixture
{
protected:
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // The main menu entered once the preloading is done, its show
    // animations ended; null when it never came.
    Lumora::SplashUIImp* EnterMenu()
    {
        for (int i = 0; i < kMenuPagesPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
            Frame();
        MenuPagesLoader().EnterSplash();
        Frames(kMenuPagesSettleFrames);
        return dynamic_cast<Lumora::SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    }
    // The frame as RGBA rows, top row first.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> out(static_cast<size_t>(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[static_cast<size_t>(y * kWidth + x)] = m_pGL->PixelFromTop(x, y);
        return out;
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
protected:
    static void WriteScreen(const std::string& name)
    {
        WriteScreenPicture(LUMORA_SCREENS_DIR, name, kWidth, kHeight);
    }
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
    {"nearby", Lumora::PT_LBS, [](Lumora::SplashUIImp&) { MenuPagesLoader().EnterLBS(false); }, nullptr,
     "back_Button", Lumora::PT_SPLASH},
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
    auto* open = dynamic_cast<NPGUIButton*>(menu->RecChildByName("ShowBtnList_Button"));
    ASSERT_NE(open, nullptr);
    TapThroughTouch(open);
    Frames(kMenuPagesSettleFrames);
    NPGUIControl* heartBox = menu->RecChildByName("HeartBox_Button");
    ASSERT_NE(heartBox, nullptr);
    ASSERT_TRUE(heartBox->m_bVisible && heartBox->GetParent()->m_bVisible) << "the list did not open";
    EXPECT_GT(ShareDrawn(*heartBox), 0.3) << "the mailbox button lies under the list's picture";
}

} // namespace
