#include <gtest/gtest.h>

#include "AboutUI.h"
#include "PanelCenter.h"
#include "QAUI.h"
#include "TextureManager.h"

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
}

} // namespace
