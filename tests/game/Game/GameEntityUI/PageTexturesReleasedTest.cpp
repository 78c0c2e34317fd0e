#include <cstddef>

#include <gtest/gtest.h>

#include "AboutUI.h"
#include "LumoraLoader.h"
#include "NP2DSTextureCache.h"
#include "QAUI.h"
#include "TextureManager.h"
#include "TutorialUI.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

// The game with a texture cache, so that a page's textures can be queued
// for release (no GL context: nothing is loaded).
class PageTexturesReleased : public WrapperFixture
{
protected:
    void SetUp() override
    {
        WrapperFixture::SetUp();
        ASSERT_EQ(NP2DSTextureCache::sInstance, nullptr);
        NP2DSTextureCache::Init();
    }
    void TearDown() override
    {
        WrapperFixture::TearDown();
        NP2DSTextureCache::ShutDown();
    }
    static size_t Queued() { return Lumora::TextureManager::self->GetDeleteQueue().size(); }
};

// Closing the about page or the help (which shares its art) releases the
// about page's texture; opening the tutorial releases the menu's textures
// its game does not use (the pre-tutorial phase: three, and the login's two).
TEST_F(PageTexturesReleased, LeavingAboutOrHelpAndOpeningTheTutorial)
{
    Loader().EnterAbout();
    auto* about = Opened<Lumora::AboutUI>(LumoraLoader::ABOUT);
    ASSERT_NE(about, nullptr);
    size_t before = Queued();
    about->Exit();
    EXPECT_EQ(Queued(), before + 1) << "about";

    Loader().EnterQA(nullptr, false);
    auto* help = Opened<Lumora::QAUI>(LumoraLoader::QA);
    ASSERT_NE(help, nullptr);
    before = Queued();
    help->Exit();
    EXPECT_EQ(Queued(), before + 1) << "help";

    before = Queued();
    Loader().EnterTutorial();
    ASSERT_NE(Opened<Lumora::TutorialUI>(LumoraLoader::TUTORIAL), nullptr);
    EXPECT_EQ(Queued(), before + 5) << "tutorial";
}

} // namespace
