/*
 * Drives the game data store through its frame-by-frame preloading, then checks its score record
 * and its share flag. The fixture builds the managers around the store for each test, and the
 * tests advance them by hand, one frame at a time, so the step counter can be read between frames.
 * Entry into the game is read indirectly, from the number of scheduled timers. The preloading
 * tests need StartPreloading before the first frame, while the login report may come before or
 * during the steps.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tinyxml.h>

#include "ComboEffectManager.h"
#include "GameData.h"
#include "GamePorts.h"
#include "LoginUIComp.h"
#include "BoxProbe.h"
#include "NPGUIWindow.h"
#include "NP2DSImageFileMgr.h"
#include "NPConfig.h"
#include "TempDir.h"
#include "TimerManager.h"
#include "GameHelper.h"
#include "GamePages.h"
#include "TopTenUIImp.h"
#include "PanelCenter.h"
#include "SoundFileTable.h"
#include "SoundManager.h"

namespace {

using Lumora::GameData;

// The game data store alone with the managers its preloading steps call.
class GameDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gui = std::make_unique<ScopedGui>();
        Lumora::TimerManager::Create();
        GameData::Create();
        Lumora::PanelCenter::Create();
        // Dereferences the panel centre, so it has to follow its Create.
        Lumora::InstallGamePages(*Lumora::PanelCenter::self);
        Lumora::GamePorts::InstallAll();
        Lumora::SoundManager::Create();
        Lumora::ComboEffectManager::Create();
    }
    void TearDown() override
    {
        // The ports go first although they were installed midway; the managers then go in the
        // reverse of their creation order.
        Lumora::GamePorts::RemoveAll();
        Lumora::ComboEffectManager::Destroy();
        Lumora::SoundManager::Destroy();
        Lumora::PanelCenter::Destroy();
        GameData::Destroy();
        Lumora::TimerManager::Destroy();
        // Runs through the desktop instance, so it has to come before the gui is reset.
        NPGUIDesktop::sInstance->ProcGUIMsg();
        gui.reset();
    }
    static GameData& Data() { return *GameData::self; }
    // The types whose pages MakePage made, in order.
    static std::vector<int>& Made()
    {
        // Lives as long as the process, not the test, so a test that compares the list has to
        // clear it first.
        static std::vector<int> made;
        return made;
    }
    // The page type is a template argument because a creator is passed as a plain function
    // pointer: each instantiation is a separate function that records its own number.
    template <int Type>
    static NPGUIWindow* MakePage()
    {
        Made().push_back(Type);
        NPOwned<NPGUIWindow> window = NPMakeOwned<NPGUIWindow>();
        // Taken before the release below, which leaves the owner empty and hands the window to the
        // desktop.
        NPGUIWindow* raw = window.get();
        NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(window.release()), true);
        return raw;
    }
    std::unique_ptr<ScopedGui> gui;
    // How often a login component went on into the game: with no login
    // page and no game to switch screens, each entry shows only in the
    // menu music it schedules (the timers never run here).
    static int GameEntries() { return int(Lumora::TimerManager::self->GetTimerCount()); }
    // One frame as the listener runs it: the sound manager's update (its
    // background preloading) comes before the game data's.
    static void Frame()
    {
        Lumora::SoundManager::self->Update();
        Data().Update(0.03f);
    }
    // Frames until the step is reached.
    static void RunUntilStep(int step)
    {
        // The limit of 100 frames turns a step that is never reached into a failure instead of an
        // endless loop.
        for (int frame = 0; frame < 100 && Data().GetPreloadStep() < step; ++frame)
            Frame();
        // Equality also catches a counter that jumped past the step. A failed assertion leaves
        // only this helper; the calling test goes on.
        ASSERT_EQ(Data().GetPreloadStep(), step);
    }
};

TEST_F(GameDataTest, LoginBeforeStepFourEndsOnTheFifthFrame)
{
    Lumora::LoginUIComp login;
    Data().StartPreloading();
    RunUntilStep(4);
    Data().StartPreloadingAfterLoginSuc(&login);
    // With the login reported at step 4, the counter reads 5 after the first frame and 8 after the
    // fourth, still without an entry. The fifth frame makes the entry.
    for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        EXPECT_EQ(Data().GetPreloadStep(), 4 + frame) << frame;
        EXPECT_EQ(GameEntries(), 0) << frame;
    }
    Frame();
    EXPECT_EQ(GameEntries(), 1);
    EXPECT_TRUE(Data().IsPreloadingEnd());
    // One frame past the end shows that the entry is not repeated.
    Frame();
    EXPECT_EQ(GameEntries(), 1);
}

TEST_F(GameDataTest, StepsWarmUpEachResourceOnce)
{
    // One art font, listed in a sprite catalogue of its own.
    TempDir assets;
    assets.WriteFile("font.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ImageList><Image ID=\"0\" Name=\"a\" "
                                 "SrcX=\"0\" SrcY=\"0\" SrcW=\"8\" SrcH=\"8\" Alphablend=\"True\"/></ImageList>\n");
    TiXmlDocument catalogue;
    catalogue.Parse(("<Module><Meta Guid=\"7\" Path=\"\" File=\"" + assets.File("font.xml") + "\"/></Module>").c_str());
    NP2DSImageFileMgr::Init();
    NP2DSImageFileMgr::sInstance->LoadMeta(catalogue.RootElement());
    NPConfig::mArtFontVec = {assets.File("font.xml")};
    // Nothing may be loaded yet, or the check after the steps would prove nothing about the
    // preloading.
    ASSERT_EQ(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr);

    Made().clear();
    // The recording creators have to be in place before the steps run, since the list is filled
    // only when a page is made through them.
    Lumora::PanelCenter::self->SetCreator(23, &MakePage<23>);
    Lumora::PanelCenter::self->SetCreator(9, &MakePage<9>);
    Lumora::PanelCenter::self->SetCreator(3, &MakePage<3>);
    Data().StartPreloading();
    RunUntilStep(8);
    EXPECT_NE(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr) << "step zero loaded the art font";
    // The image manager and the font list are globals that the fixture does not restore, so they
    // are put back here, after the font was checked.
    NP2DSImageFileMgr::ShutDown();
    NPConfig::mArtFontVec.clear();
    EXPECT_EQ(Lumora::ComboEffectManager::self->GetPanels().size(), size_t(Lumora::ComboEffectManager::PANEL_COUNT))
        << "the preloading built the pool of combo panels";
    EXPECT_TRUE(Lumora::SoundManager::self->IsPreloadingEnd()) << "step three waited for the sounds";
    const std::vector<int> pages = {23, 9, 3};
    EXPECT_EQ(Made(), pages);
    EXPECT_TRUE(Lumora::PanelCenter::self->GetPanels().empty()) << "each page goes in the step after it was made";
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_FALSE(Data().IsPreloadingEnd()) << "without a login the steps wait";
}

TEST_F(GameDataTest, UnfinishedSoundPreloadingHoldsStepThree)
{
    Data().StartPreloading();
    RunUntilStep(3);
    // Without its updates the sound manager registers nothing.
    for (int frame = 0; frame < 10; ++frame)
        Data().Update(0.03f);
    EXPECT_EQ(Data().GetPreloadStep(), 3);
    EXPECT_FALSE(Lumora::SoundManager::self->IsPreloadingEnd());

    // A frame updates the sounds before the game data, so the frame that finishes the sounds also
    // leaves step three. If the step lagged a frame behind, the next pass would find the sounds
    // finished and fail.
    for (int frame = 0; frame < 100 && Data().GetPreloadStep() == 3; ++frame) {
        EXPECT_FALSE(Lumora::SoundManager::self->IsPreloadingEnd()) << frame;
        Frame();
    }
    EXPECT_EQ(Data().GetPreloadStep(), 4);
    EXPECT_EQ(Lumora::SoundManager::self->GetNextPreloadIndex(), Lumora::SOUND_FILE_COUNT)
        << "every effect was registered first";
}

TEST_F(GameDataTest, SecondLoginReportKeepsTheFirstComponent)
{
    Lumora::LoginUIComp first;
    Lumora::LoginUIComp second;
    Data().StartPreloading();
    Data().StartPreloadingAfterLoginSuc(&first);
    Data().StartPreloadingAfterLoginSuc(&second);
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    // Two reports, one scheduled timer: a count of 2 would mean both components went on.
    EXPECT_EQ(GameEntries(), 1);
}

TEST_F(GameDataTest, LoginComponentFreedDuringPreloadingIsNotCalled)
{
    Data().StartPreloading();
    {
        // The component's life ends with this block, before any frame has run, so the store is
        // left with a report whose component is gone. Preloading still has to finish, with no
        // entry made.
        Lumora::LoginUIComp login;
        Data().StartPreloadingAfterLoginSuc(&login);
    }
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    EXPECT_TRUE(Data().IsPreloadingEnd());
    EXPECT_EQ(GameEntries(), 0);
}

TEST_F(GameDataTest, ResetReturnsPreloadingToIdleAndItRunsAgain)
{
    Lumora::LoginUIComp login;
    Data().StartPreloading();
    Data().StartPreloadingAfterLoginSuc(&login);
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    ASSERT_TRUE(Data().IsPreloadingEnd());
    // Moves the setting away from the value expected after the reset, so that the reset has to be
    // what turns it on.
    Data().SetGameSave(false);
    Data().Reset();
    EXPECT_EQ(Data().GetPreloadState(), GameData::PRELOAD_IDLE);
    EXPECT_TRUE(Data().IsGameSaveOn());
    Data().StartPreloading();
    Frame();
    // A single frame leads to step 1, so the counter began again from zero.
    EXPECT_EQ(Data().GetPreloadStep(), 1);
}

} // namespace

namespace {

TEST_F(GameDataTest, ScoreRecordTakesTheReplyFieldsInTheirWireOrderAndTheRulesValues)
{
    // Fields not set below stay zero. Those that are set get distinct values, so two swapped
    // fields show up in the comparison.
    CSProto::SeasonScoreRes reply{};
    reply.bValue4 = 1;       // field 8: valid
    reply.wValue2 = 11;      // field 6
    reply.dwLevelUpExp = 22; // field 4
    reply.dwExp = 33;        // field 3
    reply.dwValue1 = 44;     // field 5
    reply.wValue14 = 55;     // field 22
    reply.bValue5 = 66;      // field 9
    reply.wValue3 = 77;      // field 7
    reply.wValue12 = 88;     // field 19
    reply.bValue7 = 99;      // field 11
    reply.stItemInfo.shCount = 16;
    // Filled with set bits so that a value wrongly read from the item record would not pass as 0.
    for (auto& item : reply.stItemInfo.astItem)
        std::memset(&item, 0xFF, sizeof(item));
    reply.wRank = 0xBEEF; // behind the item record: never read as value 10

    Data().SetGameScoreData(&reply, 2, 12, true, false, true, "friend", 1000, 2000, 3, 4);
    const GameData::GameScoreData& record = Data().GetGameScoreData();
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(record.mode, 2);
    // Index 0 is value 1, from wValue2. Index 6 holds the 12 passed as an argument, not a reply
    // field, and index 9 stays 0.
    const int32_t expected[11] = {11, 22, 33, 44, 55, 66, 12, 77, 88, 0, 99};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(record.value[i], expected[i]) << "value " << i + 1;
    EXPECT_TRUE(record.flag1);
    EXPECT_FALSE(record.flag2);
    EXPECT_TRUE(record.flag3);
    EXPECT_EQ(record.playerId, "friend");
    EXPECT_EQ(record.value12, 1000);
    EXPECT_EQ(record.value13, 2000);
    EXPECT_EQ(record.byte1, 3);
    EXPECT_EQ(record.byte2, 4);

    // A later result replaces the whole record.
    reply.bValue4 = 0;
    Data().SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, 0, 0);
    EXPECT_FALSE(Data().GetGameScoreData().valid);
    EXPECT_EQ(Data().GetGameScoreData().playerId, "");
    // A zero bValue4 clears only the valid flag; the other reply fields are still copied, so
    // wValue2 gives 11 again.
    EXPECT_EQ(Data().GetGameScoreData().value[0], 11);

    // No reply (a rank change told alone): the reply's values are 0, the
    // rules' values kept.
    Data().SetGameScoreData(nullptr, 3, 5, true, false, false, "", 0, 0, 0, 0);
    EXPECT_FALSE(Data().GetGameScoreData().valid);
    EXPECT_EQ(Data().GetGameScoreData().mode, 3);
    EXPECT_EQ(Data().GetGameScoreData().value[0], 0);
    EXPECT_EQ(Data().GetGameScoreData().value[6], 5);
}

TEST_F(GameDataTest, ShareStateTellsAnOpenTopTenPageOnlyWhenSet)
{
    Data().SetShareState(true); // no top-ten page: nothing to tell
    EXPECT_TRUE(Data().GetShareState());
    EXPECT_TRUE(Lumora::PanelCenter::self->GetPanels().empty());

    // The panel list was empty just above, so passing true here makes the page.
    auto* topTen =
        dynamic_cast<Lumora::TopTenUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_TOP_TEN, true));
    ASSERT_NE(topTen, nullptr);
    // Clearing the flag with the page open must raise no box, so the single box found later comes
    // from setting it.
    Data().SetShareState(false);
    EXPECT_FALSE(Data().GetShareState());
    EXPECT_TRUE(BoxProbe::Open().empty());
    Data().SetShareState(true);
    const std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(BoxProbe::Text(boxes[0]), Lumora::GetTranslation(Lumora::TopTenUIImp::TEXT_INVITE_ERROR));
}

} // namespace
