/*
 * Tests that drive the texture manager through its game phases and read the result back from the
 * texture cache. A phase call fills a delete queue and a load queue, and Update then works off one
 * entry per call, deletions before loads. The tests call a phase, compare queue sizes, then step
 * frames and count which textures of the table hold pixels. The cache is shared by the whole
 * process and has to exist before a texture is looked up.
 */
#include "FakeQueries.h"
#include "TextureManager.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "NP2DSTextureCache.h"
#include "SpriteFixture.h"

namespace {

using Lumora::TextureFile;
using Lumora::TextureManager;

class TexturePhases : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Start();
        // A fatal failure here makes gtest skip the test body, which would otherwise use a null
        // instance.
        ASSERT_NE(NP2DSTextureCache::sInstance, nullptr);
    }

    // The cache finds a texture by folder and file; the manager's delete queue holds the same ids,
    // so the two can be compared.
    static uint32_t Slot(const TextureFile& texture)
    {
        return NP2DSTextureCache::sInstance->GetTextureID(texture.folder, texture.file, false, false);
    }
    // Loaded with its pixels (a file that cannot be read leaves a 0 x 0 texture).
    static bool Loaded(const TextureFile& texture)
    {
        const NPTexture* loaded = NP2DSTextureCache::sInstance->GetWrap(Slot(texture))->texture.get();
        return loaded != nullptr && loaded->GetWidth() > 0;
    }
    static void Load(const TextureFile& texture)
    {
        ASSERT_NE(NP2DSTextureCache::sInstance->ResTexture(Slot(texture)), nullptr);
    }

    static int LoadedCount()
    {
        int count = 0;
        for (const TextureFile& texture : Lumora::TEXTURE_FILE_TABLE)
            count += Loaded(texture) ? 1 : 0;
        return count;
    }

    FakeStoreQueries stores; // the game data's main-menu texture flag
    TextureManager textures;
};

TEST_F(TexturePhases, AfterLoginThenLogoutDeletesTwelveThenLoadsThirteenOneAFrame)
{
    // The eleven textures Logout deletes; with PAIRLINK_EN, which AfterLogin deletes, they make
    // twelve.
    const TextureFile logoutSet[] = {
        TextureManager::PAIRLINK_BG1,    TextureManager::PAIRLINK_BG2,    TextureManager::PAIRLINK_ACTION,
        TextureManager::PAIRLINK_EFFECT, TextureManager::PAIRLINK_NUMBER, TextureManager::PAIRLINK_LBS,
        TextureManager::PAIRLINK_COUNT,  TextureManager::TUTORIAL4,       TextureManager::TUTORIAL6,
        TextureManager::PAIRLINK_MAIN,   TextureManager::PAIRLINK_BG3};
    Load(TextureManager::PAIRLINK_EN);
    for (const TextureFile& texture : logoutSet)
        Load(texture);
    ASSERT_EQ(LoadedCount(), 12);

    textures.AfterLogin();
    textures.Logout();
    ASSERT_EQ(textures.GetDeleteQueue().size(), 12u);
    EXPECT_EQ(textures.GetLoadQueue().size(), 13u);
    EXPECT_EQ(textures.GetDeleteQueue().front(), Slot(TextureManager::PAIRLINK_EN));

    // Loads wait while deletions remain: the count falls from 11 to 0 and the load queue keeps its
    // 13 entries.
    for (int frame = 1; frame <= 12; ++frame) {
        textures.Update(0.033f);
        EXPECT_EQ(LoadedCount(), 12 - frame) << "frame " << frame;
    }
    EXPECT_EQ(textures.GetLoadQueue().size(), 13u);
    for (int frame = 1; frame <= 13; ++frame) {
        textures.Update(0.033f);
        EXPECT_EQ(LoadedCount(), frame) << "frame " << frame;
    }
    textures.Update(0.033f);
    EXPECT_EQ(LoadedCount(), 13);
    // BG1 and MAIN were deleted above and are loaded again, which holds only because the deletions
    // ran first.
    for (const TextureFile& texture :
         {TextureManager::PAIRLINK_BG1, TextureManager::PAIRLINK_BG4, TextureManager::PAIRLINK_SQUARE,
          TextureManager::PAIRLINK_HUD, TextureManager::PAIRLINK_MAIN, TextureManager::PAIRLINK_COMMON})
        EXPECT_TRUE(Loaded(texture)) << texture.file;
    EXPECT_FALSE(Loaded(TextureManager::PAIRLINK_EN));
}

TEST_F(TexturePhases, FirstMainMenuQueuesThreeAndLaterOnesOne)
{
    textures.EnterMainMenu();
    EXPECT_EQ(textures.GetDeleteQueue().size(), 3u);
    // The queue is not drained between the calls, so the sizes add up: 3, then 3 + 1 = 4.
    textures.EnterMainMenu();
    ASSERT_EQ(textures.GetDeleteQueue().size(), 4u);
    EXPECT_EQ(textures.GetDeleteQueue().back(), Slot(TextureManager::PAIRLINK_TUTORIAL));

    // The flag is the game data's: another manager finds it set, and
    // cleared (a new login) the one-time textures go again.
    TextureManager other;
    other.EnterMainMenu();
    EXPECT_EQ(other.GetDeleteQueue().size(), 1u);
    stores.mainMenuTextureLoaded = false;
    other.EnterMainMenu();
    // Again a sum: 1 with the flag set, then 3 more once it is cleared.
    EXPECT_EQ(other.GetDeleteQueue().size(), 4u);
}

TEST_F(TexturePhases, TwoDeletionsOfOneTextureLeaveItRegistered)
{
    Load(TextureManager::PAIRLINK_ABOUT);
    textures.RemoveAbout();
    textures.RemoveAbout();
    // The first Update frees the pixels; the second meets a texture that is already empty and must
    // still take its entry off the queue.
    textures.Update(0.033f);
    EXPECT_FALSE(Loaded(TextureManager::PAIRLINK_ABOUT));
    textures.Update(0.033f);
    EXPECT_TRUE(textures.GetDeleteQueue().empty());
    EXPECT_EQ(NP2DSTextureCache::sInstance->GetFile(Slot(TextureManager::PAIRLINK_ABOUT)), "about.pzd");
}

TEST_F(TexturePhases, PhaseQueuesFollowTheirTables)
{
    struct Case
    {
        void (TextureManager::*phase)();
        size_t deletions;
    };
    const Case cases[] = {
        {&TextureManager::BeforeLogin, 8},         {&TextureManager::Login, 2},
        {&TextureManager::BeforeTutorialStage, 5}, {&TextureManager::EnterTutorialStage, 4},
        {&TextureManager::LeaveTutorialProc, 7},   {&TextureManager::Logout, 11},
        {&TextureManager::AfterItemIntro, 3},      {&TextureManager::RemoveAbout, 1},
        {&TextureManager::LeaveMedalProc, 1},
    };
    for (const Case& c : cases) {
        // A new manager for each case starts with empty queues, so the size is that phase's own
        // count.
        TextureManager phases;
        (phases.*c.phase)();
        EXPECT_EQ(phases.GetDeleteQueue().size(), c.deletions);
        EXPECT_TRUE(phases.GetLoadQueue().empty());
    }
}

TEST_F(TexturePhases, DamagedTextureFileLoadsNothingAndTheQueueMovesOn)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    const std::string saved = bundle ? bundle : "";
    // A bundle whose game textures are a bare header, a header with broken
    // PNG bytes, and missing.
    dir.WriteFile("bundle/Art/Pairlink/Texture/Bg/bg1.pzd", std::string(32, '\0'));
    // After the 32 zero bytes come the PNG signature and text that is no valid chunk, so the data
    // looks like an image only at its start.
    dir.WriteFile("bundle/Art/Pairlink/Texture/Bg/bg2.pzd", std::string(32, '\0') + "\x89PNG\r\n\x1a\nbroken");
    setenv("LUMORA_BUNDLE", dir.File("bundle").c_str(), 1);
    textures.AfterLogin();
    // AfterLogin queues 1 deletion and 13 loads, so 14 updates empty both queues, provided a
    // failed load still uses up its entry.
    for (int frame = 0; frame < 14; ++frame)
        textures.Update(0.033f);
    // The environment belongs to the whole process, so a later test would otherwise still read
    // this bundle.
    setenv("LUMORA_BUNDLE", saved.c_str(), 1);
    EXPECT_TRUE(textures.GetLoadQueue().empty());
    EXPECT_EQ(LoadedCount(), 0);
}

} // namespace
