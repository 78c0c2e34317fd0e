#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "Entity.h"
#include "EntityManager.h"
#include "FixedStepGLFixture.h"
#include "Game.h"
#include "GameData.h"
#include "LumoraLoader.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIComposedCheck.h"
#include "NPFontImpl.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIProgressBar.h"
#include "NPGUIPicture.h"
#include "NPRect.h"
#include "ComboEffectManager.h"
#include "ComboEffectPanel.h"
#include "PairlinkMap.h"
#include "PairlinkConfig.h"
#include "PairlinkEUI.h"
#include "PairlinkUI.h"
#include "PairlinkUIEImp.h"
#include "PairlinkUIImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "PairlinkUIShowScoreImp.h"
#include "SoundFileTable.h"
#include "SoundManager.h"
#include "RankChangeUIImp.h"
#include "TutorialManager.h"
#include "ItemSelectUIImp.h"
#include "LumoraAudioComponent.h"
#include "PairlinkHudParts.h"
#include "RecordingSoundEffects.h"
#include "DeploySettings.h"
#include "FlowUIImp.h"
#include "FriendInvitationUIImp.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "LBSFriendListData.h"
#include "LBSInformationUIImp.h"
#include "MailFeedbackUIImp.h"
#include "OptionUIImp.h"
#include "QAUIImp.h"
#include "ServerListDB.h"
#include "ServerSelectUIImp.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ScreenPicture.h"

namespace {

using Lumora::PairlinkAI;

constexpr int kHudLoadFrames = 8;
constexpr int kHudPreloadFrames = 64;
// The head-up slides in and plays its start picture (about 1.5 s).
constexpr int kHudStartFrames = 96;
// The quick board's tiles appear (about 1.5 s) before play time runs.
constexpr int kHudCountFrames = 128;
// The result page's show animation and count-ups (about 2 s).
constexpr int kResultShowFrames = 64;
// From a tap on the result page's menu button to the page deleted.
constexpr int kResultLeaveFrames = 16;

// Whether the page is still one of the desktop's windows (compared by
// address only: a deleted page is never touched).
bool OnDesktop(const NPGUIControl* page)
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    for (size_t i = 0; desktop != nullptr && i < desktop->GetChildCount(); ++i)
        if (desktop->GetChild(i) == page)
            return true;
    return false;
}

// A guest's game from the bundle's templates, with its head-up page, on a
// headless GL context stepped by 1/32 s.
class PairlinkHudGLTest : public FixedStepGLFixture
{
protected:
    Lumora::ItemSelectUIImp* OpenGuestQuickItemSelection();
    // The combo manager attached to the game page: a milestone's word and a
    // combo's coin counter show on the screen; with `wired` (the page's
    // animation ends reach the manager, as in a running game) each goes
    // again when its animation ends.
    // With a screen name, the frame showing the word is written as
    // <build>/screens/<name>.png.
    void ExpectComboWordAndCoinCounter(NPGUIControl& page, bool wired, const std::string& screen = "");
    // A game of the mode played until it runs, then the check above on its
    // head-up page of the type.
    void ExpectGameShowsComboWordAndCoins(const std::string& entity, int mode, int pageType, const std::string& screen);
    // A guest's game unless `guest` is false: a new player's, whose first
    // quick game opens with the time's tutorial panel.
    template <class Rules>
    Rules* LoadGame(const std::string& name, int mode, bool guest = true)
    {
        Lumora::PairlinkConfig::self->SetMode(mode);
        for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
            Step();
        Lumora::PlayerData::self->SetGuest(guest);
        if (!guest) {
            // A new player, who has seen no tutorial step yet: the time's
            // (tutorial bit 11) among them.
            Lumora::PlayerData::self->ModifyToggleSetting(Lumora::TutorialManager::SettingBitOf(11), false);
            Lumora::TutorialManager::self->SetTutorialBits();
        }
        // The tiles' art, as the item selection leaves it for a game.
        Lumora::PairlinkConfig& configs = *Lumora::PairlinkConfig::self;
        configs.SetBestPlayTotal(Lumora::PairlinkConfig::FULL_TEAM_RESULTS);
        configs.InitBlockTeamSprite(mode);
        Lumora::LumoraLoader& loader = Lumora::Game::self->GetLoader();
        if (name == Lumora::LumoraLoader::PAIRLINK_QUICK)
            loader.EnterGameQuick();
        else
            loader.EnterGameEndless();
        for (int i = 0; i < kHudLoadFrames; ++i) {
            Frame();
            for (const auto& entry : Vezaz::EntityManager::self->GetEntities())
                if (!entry.second->IsDead() && entry.second->name == name)
                    if (auto* rules = dynamic_cast<Rules*>(entry.second->GetComponent("AI")))
                        return rules;
        }
        return nullptr;
    }
    // Frames until the start picture shows (the rules have set the stage's
    // head-up up); false when it never does.
    bool UntilStartShows(const NPGUIControl* start)
    {
        for (int i = 0; i < kHudLoadFrames && !start->m_bVisible; ++i)
            Frame();
        return start->m_bVisible;
    }
    // Frames until the rules run; the number of frames it took, or -1.
    int FramesUntilPlay(const PairlinkAI& rules)
    {
        for (int i = 0; i < kHudStartFrames; ++i) {
            if (rules.CanUpdate())
                return i;
            Frame();
        }
        return rules.CanUpdate() ? kHudStartFrames : -1;
    }
    // Frames until the seconds label leaves 60 (play time runs once the
    // board's tiles are in); true when it shows 59 then.
    bool CountsDown(const NPGUILabel& seconds)
    {
        for (int i = 0; i < kHudCountFrames && seconds.GetTextA() == "60"; ++i)
            Frame();
        return seconds.GetTextA() == "59";
    }
    // The frame just drawn, through the game's screenshot, as
    // <build>/screens/<name>.png.
    static void WriteScreen(const std::string& name)
    {
        WriteScreenPicture(LUMORA_SCREENS_DIR, name, kWidth, kHeight);
    }
    // Pixels of the label's box that its text changes: the frame is drawn
    // twice with no update between, once with the text and once without,
    // so nothing but the text differs.
    static int TextPixels(NPGUILabel& label)
    {
        const std::string text = label.GetTextA();
        return PixelsChangedBy(
            label.GetRenderRealRTAbs(), [&] { label.SetTextA(""); }, [&] { label.SetTextA(text); });
    }
    // Pixels of the rectangle (clipped to the screen) that differ by more
    // than a faint shade between the frame drawn as it is and drawn again,
    // with no update between, after `off`; `on` puts things back.
    static int PixelsChangedBy(NPRect r, const std::function<void()>& off, const std::function<void()>& on)
    {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, kWidth);
        r.bottom = std::min(r.bottom, kHeight);
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        if (w <= 0 || h <= 0)
            return 0;
        const auto grab = [&] {
            v3oFrameWorkRender();
            glFinish();
            std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            glReadPixels(r.left, kHeight - r.bottom, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        const std::vector<uint8_t> with = grab();
        off();
        const std::vector<uint8_t> without = grab();
        on();
        v3oFrameWorkRender();
        int changed = 0;
        for (size_t i = 0; i + 3 < with.size(); i += 4) {
            int most = 0;
            for (size_t c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(with[i + c]) - int(without[i + c])));
            changed += most > 32 ? 1 : 0;
        }
        return changed;
    }
    // A label a player reads: it has a text, its font measures the text
    // (a face is installed for it), and the text puts glyphs on the screen.
    static void ExpectTextDrawn(NPGUIControl* control)
    {
        auto* label = dynamic_cast<NPGUILabel*>(control);
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->GetName());
        ASSERT_FALSE(label->GetTextA().empty());
        ASSERT_NE(NPFontImpl::sInstance, nullptr);
        EXPECT_GT(NPFontImpl::sInstance->MearsureSizeW(label->m_strText, label->GetRealFontInfo(),
                                                       label->GetRealFontDraw()),
                  0)
            << "\"" << label->GetTextA() << "\" measures nothing in its font";
        // A few glyphs of 16 px and more cover well over this many pixels.
        EXPECT_GT(TextPixels(*label), 20) << "\"" << label->GetTextA() << "\" draws no glyph";
    }
    // A perfect link's letter set up on a cell of the running game: its
    // panel shows "P", then goes once the letter's animation has played.
    void ExpectComboLetterGoes(const std::string& entity, int mode)
    {
        PairlinkAI* rules = LoadGame<PairlinkAI>(entity, mode);
        ASSERT_NE(rules, nullptr);
        ASSERT_GT(FramesUntilPlay(*rules), 0);
        Lumora::ComboEffectManager& combos = *Lumora::ComboEffectManager::self;
        const int index = combos.GetNextPanel();
        ASSERT_GE(index, 0);
        ASSERT_LT(size_t(index), combos.GetPanels().size());
        Lumora::ComboEffectPanel* panel = combos.GetPanels()[size_t(index)];
        const Lumora::PairlinkMap::Pos at = rules->GetPosByVec(Lumora::PairlinkMap::Pos(3, 3), true);
        combos.SetComboNumAndPos(Vezaz::Vec2D<int>(at.x, at.y), 1, 0, 0, false, 1);
        ASSERT_TRUE(panel->m_bVisible);
        NPGUILabel* letter = panel->GetLabel(Lumora::ComboEffectPanel::COMBO_NORMAL);
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(letter->GetTextA(), Lumora::GetTranslation("combo_perfect"));
        EXPECT_GT(letter->GetTextA().size(), 1u) << "a word, not a lone letter";
        for (int i = 0; i < kHudStartFrames && panel->m_bVisible; ++i)
            Frame();
        EXPECT_FALSE(panel->m_bVisible) << "the letter stays drawn after its animation";
    }
    // The game of the mode loaded with a recorder beside its entity's audio
    // component: the start picture comes with the start sound, once.
    template <class Page>
    void ExpectStartSoundWithTheStartPicture(const std::string& entity, int mode, int pageType)
    {
        PairlinkAI* rules = LoadGame<PairlinkAI>(entity, mode);
        ASSERT_NE(rules, nullptr);
        Vezaz::Entity* game = rules->GetOwner();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->GetComponent(Lumora::LumoraAudioComponent::FAMILY), nullptr) << "the game entity plays sounds";
        auto recorder = std::make_unique<RecordingSoundEffects>();
        const RecordingSoundEffects& sounds = *recorder;
        game->AddComponent(std::move(recorder));
        auto* page = dynamic_cast<Page*>(Lumora::PanelCenter::self->GetPanel(pageType, false));
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(page->m_pStart_Picture->m_bVisible) << "the start is still to come";
        ASSERT_TRUE(UntilStartShows(page->m_pStart_Picture));
        const std::string start = Lumora::LumoraAudioComponent::SoundFilePath(Lumora::HudParts::START_SOUND);
        EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), start), 1);
    }
    // A finger down and up on the control's centre, as the platform
    // delivers it.
    static void TapControl(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        const NPRect r = control->GetRenderRealRTAbs();
        const auto x = static_cast<int16_t>((r.left + r.right) / 2);
        const auto y = static_cast<int16_t>((r.top + r.bottom) / 2);
        v3oFrameWorkTouch(Vezaz::App::INPUT_DOWN, kFinger, x, y);
        v3oFrameWorkTouch(Vezaz::App::INPUT_UP, kFinger, x, y);
    }
};

TEST_F(PairlinkHudGLTest, QuickHeadUpCountsDownThenStartsTheGuestsBoard)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
    ASSERT_NE(rules, nullptr);
    auto* page = dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(page, nullptr) << "the game entity's component opened the quick head-up";
    ASSERT_NE(page->GetComponent(), nullptr);
    ASSERT_TRUE(UntilStartShows(page->m_pStart_Picture)) << "a guest's game has no tutorial panel";
    EXPECT_FALSE(rules->CanUpdate()) << "the board waits for the count-down";
    EXPECT_FALSE(page->m_pPause_Button->m_bEnable);
    EXPECT_EQ(page->m_pCountPB_Label->GetTextA(), "60");
    EXPECT_EQ(page->m_pStageNumber_Label->GetTextA(), "1");

    const int frames = FramesUntilPlay(*rules);
    ASSERT_GT(frames, 0) << "the start picture's end sends (6, 3)";
    EXPECT_TRUE(page->m_pPause_Button->m_bEnable);
    EXPECT_FALSE(page->m_pStart_Picture->m_bVisible);
    EXPECT_TRUE(CountsDown(*page->m_pCountPB_Label)) << "the rules drive the countdown every frame";
    WriteScreen("QuickGameStage");
}

// Each new stage of a quick game shows its number in the head-up.
TEST_F(PairlinkHudGLTest, QuickHeadUpShowsTheNumberOfEachNewStage)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
    ASSERT_NE(rules, nullptr);
    auto* page = dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(UntilStartShows(page->m_pStart_Picture));
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    for (int stage : {2, 3, 12}) {
        rules->ChangeStage(stage);
        Frame();
        EXPECT_EQ(page->m_pStageNumber_Label->GetTextA(), std::to_string(stage));
    }
}

// The seconds, the stage, the score and the pause button are seen whole:
// each lies inside its panel (which clips it) and the panel on the screen.
TEST_F(PairlinkHudGLTest, QuickHeadUpShowsItsNumbersAndPauseButtonWhole)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
    ASSERT_NE(rules, nullptr);
    auto* page = dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(UntilStartShows(page->m_pStart_Picture));
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    const NPRect screen(0, 0, kWidth, kHeight);
    auto inside = [](const NPRect& inner, const NPRect& outer) {
        return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
               inner.bottom <= outer.bottom;
    };
    auto text = [](const NPRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    for (NPGUIControl* control : {static_cast<NPGUIControl*>(page->m_pCountPB_Label),
                                  static_cast<NPGUIControl*>(page->m_pStageNumber_Label),
                                  static_cast<NPGUIControl*>(page->m_pScore_Label),
                                  static_cast<NPGUIControl*>(page->m_pPause_Button)}) {
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->GetParent(), nullptr);
        SCOPED_TRACE(control->GetName());
        const NPRect own = control->GetRenderRealRTAbs();
        const NPRect panel = control->GetParent()->GetRenderRealRTAbs();
        EXPECT_TRUE(inside(own, panel)) << text(own) << " in " << text(panel);
        EXPECT_TRUE(inside(panel, screen)) << text(panel);
    }
}

// The quick game's time bar comes in from above the screen as the stage
// starts, and rests on the screen by the time the board plays.
TEST_F(PairlinkHudGLTest, QuickTimeBarSlidesInFromAbove)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
    ASSERT_NE(rules, nullptr);
    auto* page = dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(page, nullptr);
    NPGUIControl* bar = page->RecChildByName("CountdownTime_Panel");
    ASSERT_NE(bar, nullptr);
    int highest = bar->GetRenderRealRTAbs().top;
    for (int i = 0; i < kHudLoadFrames && !page->m_pStart_Picture->m_bVisible; ++i) {
        Frame();
        highest = std::min(highest, bar->GetRenderRealRTAbs().top);
    }
    EXPECT_LT(highest, 0);
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    EXPECT_TRUE(bar->m_bVisible);
    EXPECT_GE(bar->GetRenderRealRTAbs().top, 0);
}

// A new player's first quick game opens with the time's tutorial panel over
// the head-up, which a veil dims: the panel's OK lies in the panel's foot,
// its words clear of the panel's sides, and the screen as composed breaks
// none of its rules (NPGUIComposedCheck).
TEST_F(PairlinkHudGLTest, QuickTimeIntroHoldsItsOKInItsPanelOverTheDimmedBars)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK, false);
    ASSERT_NE(rules, nullptr);
    auto* page =
        dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < kHudLoadFrames && !page->m_pTimeover_Panel->m_bVisible; ++i)
        Frame();
    ASSERT_TRUE(page->m_pTimeover_Panel->m_bVisible) << "no time panel for a new player";
    ASSERT_TRUE(page->m_pClick_Button->m_bVisible);
    WriteScreenPicture(LUMORA_SCREENS_DIR, "hud-time-intro", kWidth, kHeight);
    const NPRect panel = page->m_pTimeover_Panel->GetRenderRealRTAbs();
    EXPECT_TRUE(panel.Holds(page->m_pClick_Button->GetRenderRealRTAbs())) << "the OK lies outside its panel";
    std::string faults;
    for (const NPGUIComposedCheck::Fault& f :
         NPGUIComposedCheck::Check(*NPGUIDesktop::sInstance, NPRect(0, 0, kWidth, kHeight)))
        faults += std::string("\n  ") + f.rule + " " + f.control->GetName() + ": " + f.what;
    EXPECT_TRUE(faults.empty()) << faults;
}

// The result page's menu button ends the game: its entity, with the
// component the page is bound to, is released within the frame, while the
// page stays on the desktop, updated, until the screen switch deletes it.
// Meanwhile the page holds no pointer to the freed component.
TEST_F(PairlinkHudGLTest, ResultPageLeftByMenuOutlivesItsGamesComponent)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->GetOwner(), nullptr);
    const unsigned int game = rules->GetOwner()->id;
    auto* hud = dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(UntilStartShows(hud->m_pStart_Picture));
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    Lumora::PairlinkUIBase* component = hud->GetComponent();
    ASSERT_NE(component, nullptr);

    component->ShowResultScore();
    auto* result = dynamic_cast<Lumora::PairlinkUIResultScoreImp*>(
        Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetComponent(), component);
    ASSERT_NE(result->m_pbtnCancel, nullptr);
    // An empty record counts up at once; the skip strip goes after the
    // page's show animation, and the button takes the tap.
    const NPRect r = result->m_pbtnCancel->GetRenderRealRTAbs();
    const NPVector2 centre(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f);
    for (int i = 0; i < kResultShowFrames && result->GetControlAtPosition(centre) != result->m_pbtnCancel; ++i)
        Frame();
    ASSERT_EQ(result->GetControlAtPosition(centre), result->m_pbtnCancel);

    TapControl(result->m_pbtnCancel);
    bool outlived = false;
    for (int i = 0; i < kResultLeaveFrames && OnDesktop(result); ++i) {
        Frame();
        if (Vezaz::EntityManager::self->GetEntity(game) == nullptr && OnDesktop(result)) {
            outlived = true;
            EXPECT_EQ(result->GetComponent(), nullptr) << "frame " << i;
        }
    }
    EXPECT_TRUE(outlived) << "the page went before the game's entity";
    EXPECT_FALSE(OnDesktop(result)) << "the screen switch deletes the page";
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false), nullptr);
}

// A post-game page opens shown over the result page, which it hides; the
// result page opened again is shown again, not left hidden behind the rest.
TEST_F(PairlinkHudGLTest, PostGamePagesOpenShownAndHideTheResultPage)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
    ASSERT_NE(rules, nullptr);
    auto* hud = dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false));
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(UntilStartShows(hud->m_pStart_Picture));
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    Lumora::PairlinkUIBase* component = hud->GetComponent();
    ASSERT_NE(component, nullptr);

    component->ShowResultScore();
    NPGUIWindow* result = Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->m_bVisible);
    component->ShowLevelUp();
    NPGUIWindow* levelUp = Lumora::PanelCenter::self->GetPanel(Lumora::PT_LEVEL_UP, false);
    ASSERT_NE(levelUp, nullptr);
    EXPECT_TRUE(levelUp->m_bVisible);
    EXPECT_FALSE(result->m_bVisible) << "the result page stays shown under the next page";
    component->ShowResultScore();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false), result);
    EXPECT_TRUE(result->m_bVisible) << "the result page opened again stays hidden";
}

TEST_F(PairlinkHudGLTest, EndlessHeadUpCountsDownThenStartsTheGuestsBoard)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_ENDLESS, Lumora::PAIRLINK_MODE_ENDLESS);
    ASSERT_NE(rules, nullptr);
    auto* page =
        dynamic_cast<Lumora::PairlinkUIEImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_ENDLESS_GAME, false));
    ASSERT_NE(page, nullptr) << "the game entity's component opened the endless head-up";
    ASSERT_TRUE(UntilStartShows(page->m_pStart_Picture));
    EXPECT_FALSE(rules->CanUpdate());
    EXPECT_FALSE(page->m_pPause_Button->m_bEnable);
    EXPECT_TRUE(page->m_pFever_Panel->m_bVisible);
    EXPECT_FALSE(page->m_pFever1_Panel->m_bVisible);

    ASSERT_GT(FramesUntilPlay(*rules), 0);
    EXPECT_TRUE(page->m_pPause_Button->m_bEnable);
    EXPECT_TRUE(CountsDown(*page->m_pCountPB_Label));
    WriteScreen("EndlessStage");

    // The endless game plays its own music.
    const int music = Lumora::SoundManager::self->GetCurrentBGM();
    ASSERT_GE(music, 0);
    ASSERT_LT(music, Lumora::SOUND_MUSIC_COUNT);
    EXPECT_STREQ(Lumora::SOUND_FILE_TABLE[music], "endless.ogg");

    // The head-up component hands the combo count on to its page's bomb bar.
    auto* headUp = dynamic_cast<Lumora::PairlinkEUI*>(page->GetComponent());
    ASSERT_NE(headUp, nullptr);
    const int threshold = page->GetBombThreshold();
    ASSERT_GE(threshold, 2);
    headUp->SetBombPanel(threshold - 1);
    EXPECT_FLOAT_EQ(page->m_pBomb_ProgressBar->GetProgress(),
                    static_cast<float>(threshold - 1) / static_cast<float>(threshold));
}

TEST_F(PairlinkHudGLTest, QuickStartPictureComesWithTheStartSound)
{
    ExpectStartSoundWithTheStartPicture<Lumora::PairlinkUIImp>(Lumora::LumoraLoader::PAIRLINK_QUICK,
                                                               Lumora::PAIRLINK_MODE_QUICK, Lumora::PT_QUICK_GAME);
}

TEST_F(PairlinkHudGLTest, EndlessStartPictureComesWithTheStartSound)
{
    ExpectStartSoundWithTheStartPicture<Lumora::PairlinkUIEImp>(Lumora::LumoraLoader::PAIRLINK_ENDLESS,
                                                                Lumora::PAIRLINK_MODE_ENDLESS, Lumora::PT_ENDLESS_GAME);
}

namespace {

bool HudRectInside(const NPRect& inner, const NPRect& outer)
{
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

bool HudRectsMeet(const NPRect& a, const NPRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string HudRectText(const NPRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Every visible control under the bar, at any depth, lies in the bar and on
// the screen (a bar clips what leaves it).
void ExpectVisibleChildrenInside(NPGUIControl* parent, const NPRect& bar, const NPRect& screen)
{
    for (size_t i = 0; i < parent->GetChildCount(); ++i) {
        NPGUIControl* child = parent->GetChild(i);
        if (child == nullptr || !child->m_bVisible)
            continue;
        SCOPED_TRACE(child->GetName());
        const NPRect own = child->GetRenderRealRTAbs();
        EXPECT_TRUE(HudRectInside(own, bar)) << HudRectText(own) << " in " << HudRectText(bar);
        EXPECT_TRUE(HudRectInside(own, screen)) << HudRectText(own);
        ExpectVisibleChildrenInside(child, bar, screen);
    }
}

// The endless tiles are drawn this many pixels above their cells.
constexpr int kEndlessTileLift = 8;

} // namespace

// The endless board (8 x 12 cells, its 6 x 10 tiles) lies wholly between the
// head-up's bars: no tile's cell meets a bar, each tile is on the screen,
// and each bar with all it shows (the pause button whole) is on the screen.
TEST_F(PairlinkHudGLTest, EndlessBoardLiesClearOfTheHeadUpBarsWhichStayOnScreen)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(Lumora::LumoraLoader::PAIRLINK_ENDLESS, Lumora::PAIRLINK_MODE_ENDLESS);
    ASSERT_NE(rules, nullptr);
    auto* page =
        dynamic_cast<Lumora::PairlinkUIEImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_ENDLESS_GAME, false));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(UntilStartShows(page->m_pStart_Picture));
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    // The bars have slid in.
    for (int i = 0; i < kHudLoadFrames * 2; ++i)
        Frame();
    const NPRect screen(0, 0, kWidth, kHeight);
    NPGUIControl* const bars[] = {page->m_pCountdownTime_Panel, page->m_pNPGUIPanel, page->RecChildByName("CoinHolder_Panel"),
                                  page->m_pPause_Panel,         page->m_pBomb_Panel, page->m_pFever_Panel,
                                  page->m_pFever1_Panel};
    for (NPGUIControl* bar : bars) {
        ASSERT_NE(bar, nullptr);
        SCOPED_TRACE(bar->GetName());
        const NPRect box = bar->GetRenderRealRTAbs();
        EXPECT_TRUE(HudRectInside(box, screen)) << HudRectText(box);
        ExpectVisibleChildrenInside(bar, box, screen);
    }
    EXPECT_TRUE(page->m_pPause_Button->m_bVisible);

    const Lumora::PairlinkMap& map = *Lumora::PairlinkMap::self;
    ASSERT_EQ(map.GetRows(), 8);
    ASSERT_EQ(map.GetColumns(), 12);
    using Pos = Lumora::PairlinkMap::Pos;
    const Pos origin = rules->GetPosByVec(Pos(1, 1), false);
    const Pos next = rules->GetPosByVec(Pos(2, 2), false);
    const int cellW = next.x - origin.x;
    const int cellH = next.y - origin.y;
    ASSERT_GT(cellW, 0);
    ASSERT_GT(cellH, 0);
    for (int y = 1; y + 1 < map.GetRows(); ++y)
        for (int x = 1; x + 1 < map.GetColumns(); ++x) {
            const Pos corner = rules->GetPosByVec(Pos(x, y), false);
            const NPRect tile(corner.x, corner.y - kEndlessTileLift, corner.x + cellW, corner.y + cellH);
            SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y) + " " + HudRectText(tile));
            EXPECT_TRUE(HudRectInside(tile, screen));
            for (NPGUIControl* bar : bars)
                EXPECT_FALSE(HudRectsMeet(tile, bar->GetRenderRealRTAbs())) << bar->GetName();
        }
    for (NPGUIControl* label : {static_cast<NPGUIControl*>(page->m_pCountPB_Label),
                                static_cast<NPGUIControl*>(page->m_pScore_Label),
                                page->RecChildByName("FeverTitle_Label"), page->RecChildByName("BombTitle_Label")})
        ExpectTextDrawn(label);
    WriteScreen("EndlessStageBars");
}

// A link's floating combo letter ("P" for a perfect link) rises and fades,
// and its panel goes when the letter's animation ends: nothing is left where
// the tiles were, in either mode.
TEST_F(PairlinkHudGLTest, QuickComboLetterGoesWhenItsAnimationEnds)
{
    ExpectComboLetterGoes(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK);
}

TEST_F(PairlinkHudGLTest, EndlessComboLetterGoesWhenItsAnimationEnds)
{
    ExpectComboLetterGoes(Lumora::LumoraLoader::PAIRLINK_ENDLESS, Lumora::PAIRLINK_MODE_ENDLESS);
}

namespace {

// A word picture is 320 x 80; its letters cover far more than this.
constexpr int kComboWordPixels = 1500;
// Frames (1/32 s) within which a word's actor (1.2 s) or the coin count's
// show animation (1.2 s) has ended.
constexpr int kComboEffectEndFrames = 64;
// Frames until the coin count has faded in (0.2 s).
constexpr int kCoinCountInFrames = 12;

} // namespace

void PairlinkHudGLTest::ExpectComboWordAndCoinCounter(NPGUIControl& page, bool wired, const std::string& screen)
{
    Lumora::ComboEffectManager& combos = *Lumora::ComboEffectManager::self;
    const NPRect whole(0, 0, kWidth, kHeight);
    NPGUIControl* comboPanel = page.RecChildByName("Combo_Panel");
    NPGUIControl* coinPanel = page.RecChildByName("CoinEffect_Panel");
    ASSERT_NE(comboPanel, nullptr);
    ASSERT_NE(coinPanel, nullptr);
    EXPECT_FALSE(comboPanel->m_bVisible) << "no word before a milestone";
    EXPECT_FALSE(coinPanel->m_bVisible) << "no coin counter before a combo pays";
    for (int i = 0; i < Lumora::ComboEffectManager::WORD_COUNT; ++i) {
        NPGUIPicture* word = combos.GetWordPicture(i);
        ASSERT_NE(word, nullptr) << i;
        EXPECT_FALSE(word->m_bVisible) << word->GetName();
        EXPECT_EQ(word->GetParent(), comboPanel) << word->GetName();
    }

    // Combo 10: "Nice" pops up, whole on the screen, its letters drawn.
    EXPECT_EQ(combos.SetComboNum(9, false), 0);
    ASSERT_EQ(combos.SetComboNum(10, false), 1);
    NPGUIPicture* nice = combos.GetWordPicture(0);
    EXPECT_TRUE(comboPanel->m_bVisible);
    EXPECT_TRUE(nice->m_bVisible);
    Frame();
    Frame();
    const NPRect word = nice->GetRenderRealRTAbs();
    EXPECT_TRUE(HudRectInside(word, whole)) << HudRectText(word);
    EXPECT_GT(PixelsChangedBy(
                  word, [&] { comboPanel->m_bVisible = false; }, [&] { comboPanel->m_bVisible = true; }),
              kComboWordPixels)
        << "the milestone word draws nothing";
    if (!screen.empty())
        WriteScreen(screen);
    if (wired) {
        for (int i = 0; i < kComboEffectEndFrames && combos.IsPlaying(); ++i)
            Frame();
        EXPECT_FALSE(combos.IsPlaying()) << "the word's end never reached the manager";
        EXPECT_FALSE(comboPanel->m_bVisible) << "the word stays on the board";
    }

    // A combo paying 12 coins: "12C" under the coin counter, read on screen.
    combos.PlayAddCoinEffect(12);
    EXPECT_TRUE(coinPanel->m_bVisible);
    NPGUILabel* count = combos.GetCoinEffect().GetLabel();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetTextA(), "12C");
    for (int i = 0; i < kCoinCountInFrames; ++i)
        Frame();
    const NPRect box = coinPanel->GetRenderRealRTAbs();
    EXPECT_TRUE(HudRectInside(box, whole)) << HudRectText(box);
    EXPECT_TRUE(HudRectInside(count->GetRenderRealRTAbs(), box)) << HudRectText(count->GetRenderRealRTAbs());
    ExpectTextDrawn(count);
    if (wired) {
        for (int i = 0; i < kComboEffectEndFrames && coinPanel->m_bVisible; ++i)
            Frame();
        EXPECT_FALSE(coinPanel->m_bVisible) << "the coin counter stays on the page";
    }
}

void PairlinkHudGLTest::ExpectGameShowsComboWordAndCoins(const std::string& entity, int mode, int pageType,
                                                         const std::string& screen)
{
    PairlinkAI* rules = LoadGame<PairlinkAI>(entity, mode);
    ASSERT_NE(rules, nullptr);
    ASSERT_GT(FramesUntilPlay(*rules), 0);
    NPGUIWindow* page = Lumora::PanelCenter::self->GetPanel(pageType, false);
    ASSERT_NE(page, nullptr);
    ExpectComboWordAndCoinCounter(*page, true, screen);
}

// In a running game, combo 10's word and a combo's coins show over the
// head-up, whole on the screen, and go when their animations end.
TEST_F(PairlinkHudGLTest, QuickGameShowsComboWordAndCoinCounterThenTheyGo)
{
    ExpectGameShowsComboWordAndCoins(Lumora::LumoraLoader::PAIRLINK_QUICK, Lumora::PAIRLINK_MODE_QUICK,
                                     Lumora::PT_QUICK_GAME, "QuickGameStageComboWord");
}

TEST_F(PairlinkHudGLTest, EndlessGameShowsComboWordAndCoinCounterThenTheyGo)
{
    ExpectGameShowsComboWordAndCoins(Lumora::LumoraLoader::PAIRLINK_ENDLESS, Lumora::PAIRLINK_MODE_ENDLESS,
                                     Lumora::PT_ENDLESS_GAME, "EndlessStageComboWord");
}

// Both head-up pages loaded from their layout (XML, or its ".bin" twin with
// the parameter true) hold the combo's word pictures and coin counter, and
// they draw once the manager is attached to the page.
class PairlinkHudComboFormsGLTest : public PairlinkHudGLTest, public ::testing::WithParamInterface<bool>
{
protected:
    void AfterDone() override { NPConfig::mBinaryLoad = false; }
};

TEST_P(PairlinkHudComboFormsGLTest, BothHeadUpPagesDrawTheComboWordAndCoinCounter)
{
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    Lumora::ComboEffectManager& combos = *Lumora::ComboEffectManager::self;
    for (int type : {Lumora::PT_QUICK_GAME, Lumora::PT_ENDLESS_GAME}) {
        SCOPED_TRACE(type);
        NPConfig::mBinaryLoad = GetParam();
        NPGUIWindow* page = Lumora::PanelCenter::self->GetPanel(type, true);
        NPConfig::mBinaryLoad = false;
        ASSERT_NE(page, nullptr);
        // Alone on the screen: the splash screen's windows lie over a page
        // opened without its game.
        std::vector<NPGUIControl*> covering;
        NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
        for (size_t i = 0; i < desktop->GetChildCount(); ++i) {
            NPGUIControl* window = desktop->GetChild(i);
            if (window != page && window->m_bVisible) {
                window->m_bVisible = false;
                covering.push_back(window);
            }
        }
        page->m_bVisible = true;
        const int owner = type;
        combos.GainLayout(&owner, nullptr, page, nullptr);
        ExpectComboWordAndCoinCounter(*page, false);
        combos.LostLayout(&owner);
        for (NPGUIControl* window : covering)
            window->m_bVisible = true;
        Lumora::PanelCenter::self->DelPanel(type);
        Frame();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PairlinkHudComboFormsGLTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

// A level-30 guest's item selection before a quick game, opened by the
// loader and settled; null when its page did not come.
Lumora::ItemSelectUIImp* PairlinkHudGLTest::OpenGuestQuickItemSelection()
{
    Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_QUICK);
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    Lumora::PlayerData::self->SetGuest(true);
    Lumora::PlayerData::self->SetLevel(30);
    Lumora::GameData::self->SetGameMode(Lumora::PAIRLINK_MODE_QUICK);
    Lumora::Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
    for (int i = 0; i < kHudLoadFrames * 4; ++i)
        Frame();
    auto* page =
        dynamic_cast<Lumora::ItemSelectUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_ITEM_SELECT, false));
    return page;
}

// Item selection before a guest's quick game: two items tapped by touch,
// then Start flies the heart, and its landing starts the game.
TEST_F(PairlinkHudGLTest, ItemSelectionTwoItemsTappedThenStartFliesTheHeartIntoTheQuickGame)
{
    Lumora::ItemSelectUIImp* page = OpenGuestQuickItemSelection();
    ASSERT_NE(page, nullptr) << "the item selection entity opened its page";
    TapControl(page->m_ItemControls[0].m_pItem_Button);
    Frame();
    TapControl(page->m_ItemControls[2].m_pItem_Button);
    Frame();
    EXPECT_EQ(page->GetSelectedCount(), 2);
    WriteScreen("ItemSelection");
    TapControl(page->m_pStart_Button);
    Frame();
    EXPECT_TRUE(page->GetHeartPayEffect().IsAnimating()) << "a guest's Start pays and flies the heart";
    // The heart lands, the coin picture's show ends, and that end starts the
    // quick game: its stage entity comes in.
    bool entered = false;
    for (int i = 0; i < kHudStartFrames && !entered; ++i) {
        Frame();
        for (const auto& entry : Vezaz::EntityManager::self->GetEntities())
            if (!entry.second->IsDead() && entry.second->name == Lumora::LumoraLoader::PAIRLINK_QUICK)
                entered = true;
    }
    EXPECT_TRUE(entered) << "the landed heart never started the quick game";
}

// A newly unlocked item's star flashes over its picture, then goes: the
// animation's end leaves its picture clear and describes the item, but
// picks nothing (a pick costs coins the player did not choose to spend)
// and leaves the player's own picks as they were.
TEST_F(PairlinkHudGLTest, ItemSelectionUnlockStarGoesWhenItsFlashEndsAndPicksNothing)
{
    Lumora::ItemSelectUIImp* page = OpenGuestQuickItemSelection();
    ASSERT_NE(page, nullptr);
    constexpr int kSlot = 2;
    NPGUIPicture* star = page->m_ItemControls[kSlot].m_pActive_Picture;
    ASSERT_NE(star, nullptr);
    TapControl(page->m_ItemControls[0].m_pItem_Button);
    Frame();
    ASSERT_EQ(page->GetSelectedCount(), 1);
    const int coins = page->GetCoinTotal();
    ASSERT_FALSE(page->m_ItemControls[kSlot].IsSelected());
    page->ShowUnlock(kSlot);
    Frame();
    EXPECT_TRUE(star->m_bVisible) << "the star flashes";
    for (int i = 0; i < kHudStartFrames && star->m_bVisible; ++i)
        Frame();
    EXPECT_FALSE(star->m_bVisible) << "the star is left over the item picture";
    EXPECT_FALSE(page->m_ItemControls[kSlot].IsSelected()) << "the unlock's end picks nothing";
    EXPECT_TRUE(page->m_ItemControls[0].IsSelected()) << "the player's own pick stays";
    EXPECT_EQ(page->GetSelectedCount(), 1);
    EXPECT_EQ(page->GetCoinTotal(), coins) << "nothing more to spend";
    EXPECT_EQ(page->GetDescribedSlot(), kSlot) << "the new item is described";
    Frame();
    WriteScreen("ItemSelectionUnlocked");
}

// The post-game pages that need no game record, drawn from the bundle.
TEST_F(PairlinkHudGLTest, RankChangeAndShowScorePagesDraw)
{
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    auto* rank = dynamic_cast<Lumora::RankChangeUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RANK_CHANGE, true));
    ASSERT_NE(rank, nullptr);
    rank->Reset();
    rank->BringToFront();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    WriteScreen("RankChange");
    // The title lies clear of the card's rim (the outer half of the
    // dialog frame's 32-pixel borders), and the two buttons say what each
    // does: send the friend a message, or close.
    auto* title = dynamic_cast<NPGUILabel*>(rank->RecChildByName("Title_Label"));
    NPGUIControl* card = rank->RecChildByName("RankChange_Panel");
    ASSERT_TRUE(title != nullptr && card != nullptr);
    title->SetTextA("You passed Ada!");
    const NPRect letters = title->GetShownTextRectAbs();
    EXPECT_GE(letters.top, card->GetRenderRealRTAbs().top + 16) << "the title lies on the card's rim";
    ASSERT_TRUE(rank->m_pbtnSend != nullptr && rank->m_pbtnCancel != nullptr);
    EXPECT_EQ(rank->m_pbtnSend->GetTextA(), "Send a message");
    EXPECT_EQ(rank->m_pbtnCancel->GetTextA(), "Close");
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_RANK_CHANGE);
    auto* show =
        dynamic_cast<Lumora::PairlinkUIShowScoreImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOW_SCORE, true));
    ASSERT_NE(show, nullptr);
    show->BringToFront();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    WriteScreen("ShowScore");
}

// The options page and the pages it leads to, each drawn alone from the
// bundle; the server selection lists the loaded servers.
TEST_F(PairlinkHudGLTest, OptionHelpFeedbackAndServerPagesDraw)
{
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    Lumora::PanelCenter& pages = *Lumora::PanelCenter::self;
    auto* option = dynamic_cast<Lumora::OptionUIImp*>(pages.GetPanel(Lumora::PT_OPTION, true));
    ASSERT_NE(option, nullptr);
    option->InitOptionUI();
    option->BringToFront();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    EXPECT_EQ(option->m_pedition_Label->GetTextA(),
              Lumora::OptionUIImp::ShortVersion(Lumora::Game::self->GetVersion()));
    ExpectTextDrawn(option->m_pedition_Label);
    WriteScreen("Option");
    pages.DelPanel(Lumora::PT_OPTION);

    auto* help = dynamic_cast<Lumora::QAUIImp*>(pages.GetPanel(Lumora::PT_QA, true));
    ASSERT_NE(help, nullptr);
    help->Show(false);
    help->InitQAUI(false);
    help->BringToFront();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    WriteScreen("QA");
    pages.DelPanel(Lumora::PT_QA);

    auto* feedback = dynamic_cast<Lumora::MailFeedbackUIImp*>(pages.GetPanel(Lumora::PT_MAIL_FEEDBACK, true));
    ASSERT_NE(feedback, nullptr);
    feedback->Show(false);
    feedback->InitFeedbackUI();
    feedback->BringToFront();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    WriteScreen("feedback");
    pages.DelPanel(Lumora::PT_MAIL_FEEDBACK);

    ASSERT_NE(Lumora::ServerListDB::self, nullptr);
    auto* server = dynamic_cast<Lumora::ServerSelectUIImp*>(pages.GetPanel(Lumora::PT_SERVER_SELECT, true));
    ASSERT_NE(server, nullptr);
    server->SetServers(nullptr, Lumora::ServerListDB::self->GetServers());
    EXPECT_EQ(size_t(server->GetServerCount()), std::min<size_t>(Lumora::ServerListDB::self->GetServers().size(),
                                                                 Lumora::ServerSelectUIImp::MAX_SERVERS));
    server->BringToFront();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    WriteScreen("server");
    pages.DelPanel(Lumora::PT_SERVER_SELECT);
}

} // namespace

// A nearby player's information card drawn alone from the bundle, with its
// achievement rows handed out.
TEST_F(PairlinkHudGLTest, NearbyCardDraws)
{
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    Lumora::LBSFriendListData::LBSPlayerData pal;
    pal.id = "pal";
    pal.name = "Pal";
    Lumora::LBSFriendListData::LBSScoreData entry;
    entry.player = &pal;
    Lumora::LBSInformationUIImp* card = Lumora::LBSInformationUIImp::Find(true);
    ASSERT_NE(card, nullptr);
    card->InitUI(&entry, 1, nullptr, nullptr, false);
    card->BringToFront();
    const auto& items = card->GetAchieveInfo().items;
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < kHudPreloadFrames && items[0].visual == nullptr; ++i)
        Frame();
    for (int i = 0; i < kHudLoadFrames; ++i)
        Frame();
    EXPECT_NE(items[0].visual, nullptr);
    WriteScreen("NearbyCard");
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_INFORMATION);
}

// The menu pages of the main menu's first group, each opened as the game
// opens it (the loader's entity for those that have one) and drawn from
// the bundle, one picture each.
TEST_F(PairlinkHudGLTest, MenuPagesDraw)
{
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    Lumora::PlayerData::self->SetPlayerID("me");
    Lumora::PlayerData::self->SetPlayerName("Myself");
    Lumora::LumoraLoader& loader = Lumora::Game::self->GetLoader();
    Lumora::PanelCenter& pages = *Lumora::PanelCenter::self;
    auto settle = [this] {
        for (int i = 0; i < kHudStartFrames; ++i)
            Frame();
    };
    loader.EnterSplash();
    settle();
    ASSERT_NE(pages.GetPanel(Lumora::PT_SPLASH, false), nullptr);
    WriteScreen("MainMenu");

    struct Screen
    {
        const char* name;
        int type;
        std::function<void()> open;
        const char* caption; // a label that shows a text on this page, or null
    };
    const Screen screens[] = {
        {"Information", Lumora::PT_INFORMATION, [&] { loader.EnterInformation(std::string("me")); }, nullptr},
        {"AchieveRank", Lumora::PT_ACHIEVE_RANK, [&] { loader.EnterAchieveRank(nullptr); }, nullptr},
        {"NoticeBoard", Lumora::PT_BOARD, [&] { loader.EnterBoard(); }, nullptr},
        {"Traffic", Lumora::PT_FLOW, [&] { loader.EnterFlow(); }, "Title_Label"},
        {"About", Lumora::PT_ABOUT, [&] { loader.EnterAbout(); }, "Agreement_Label"},
        {"GM", Lumora::PT_GM, [&] {
             DeploySettings::Set("debug.gmConsole", 1);
             loader.EnterGM();
         }, "Text_Button"},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        settle();
        NPGUIWindow* page = pages.GetPanel(screen.type, false);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->m_bVisible);
        if (screen.caption != nullptr)
            ExpectTextDrawn(page->RecChildByName(screen.caption));
        WriteScreen(screen.name);
        // The next page is drawn over this one; their entities go with the
        // game at the end.
    }
    DeploySettings::Set("debug.gmConsole", 0);

    // The invitation list, taken straight from the page registry and
    // handed the friends to invite, as its wrapper does.
    std::vector<Lumora::FriendInvitationData> friends(3);
    friends[0].name = "Bea";
    friends[1].name = "Cid";
    friends[1].invited = true;
    friends[2].name = "Dot";
    auto* invitation =
        dynamic_cast<Lumora::FriendInvitationUIImp*>(pages.GetPanel(Lumora::PT_FRIEND_INVITATION, true));
    ASSERT_NE(invitation, nullptr);
    invitation->SetFriends(&friends);
    invitation->BringToFront();
    invitation->Show(true);
    settle();
    ExpectTextDrawn(invitation->RecChildByName("Title_Label"));
    WriteScreen("FriendInvitation");
    pages.DelPanel(Lumora::PT_FRIEND_INVITATION);
}

namespace {

// The screen rectangle a control's drawn pieces cover; empty when nothing
// of positive size is drawn.
NPRect DrawnBounds(NPGUIControl& control)
{
    NPRect bounds(0, 0, 0, 0);
    bool any = false;
    for (const NP2DSRenderPool::RenderElem* e : control.GetBackPool().GetElements()) {
        float left = e->vertices[0].x, right = left, top = e->vertices[0].y, bottom = top;
        for (const NP2DSRenderPool::Vertex& v : e->vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
        if (right - left < 1.0f || bottom - top < 1.0f)
            continue;
        const NPRect r(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom));
        bounds = any ? NPRect(std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom))
                     : r;
        any = true;
    }
    return bounds;
}

bool Overlaps(const NPRect& a, const NPRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// The traffic page's fourteen bars over a table of recorded traffic: each
// bar rises from the bottom of its own box to its share of the top value,
// none is drawn when nothing was recorded, none leaves its box or reaches
// the return button, and the button still takes its tap.
TEST_F(PairlinkHudGLTest, TrafficBarsStayInTheirBoxesAndLeaveTheReturnButtonFree)
{
    for (int i = 0; i < kHudPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    struct Traffic
    {
        const char* name;
        float days[Lumora::FlowUIImp::DAY_COUNT]; // megabytes, earliest first
        float shares[Lumora::FlowUIImp::DAY_COUNT]; // of the full bar
    };
    // Tops: 0.6 MB -> 2; 7000 MB -> 10000.
    const Traffic cases[] = {
        {"none", {}, {}},
        {"some", {0, 0, 0.3f, 0, 0, 0, 0, 0.6f, 0.15f}, {0, 0, 0.15f, 0, 0, 0, 0, 0.3f, 0.075f}},
        {"one day far above the others", {7000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f},
         {0.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.00005f}},
    };
    Lumora::LumoraLoader& loader = Lumora::Game::self->GetLoader();
    Lumora::PlayerData& player = *Lumora::PlayerData::self;
    const std::string todayKey = Lumora::PlayerData::GetTodayTimeStr();
    const int today = std::atoi(todayKey.c_str() + 4);
    for (const Traffic& traffic : cases) {
        SCOPED_TRACE(traffic.name);
        // Today's bar shows the save's record of the day (this offline run
        // adds nothing to it); the other days come from the traffic map.
        ASSERT_EQ(player.GetFlowDataMap().size(), size_t(Lumora::FlowUIImp::DAY_COUNT));
        int index = 0;
        for (const auto& day : std::map<int, float>(player.GetFlowDataMap())) {
            player.SetFlow(day.first, traffic.days[index]);
            if (day.first == today)
                Lumora::GameSave::self->SetFloat(todayKey.c_str(), traffic.days[index]);
            ++index;
        }
        loader.EnterFlow();
        for (int i = 0; i < kHudStartFrames; ++i)
            Frame();
        auto* page = dynamic_cast<Lumora::FlowUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FLOW, false));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_preturn_Button, nullptr);
        ASSERT_NE(page->m_pNPanel, nullptr);
        const NPRect button = page->m_preturn_Button->GetRenderRealRTAbs();
        const NPRect panel = page->m_pNPanel->GetRenderRealRTAbs();
        for (int n = 0; n < Lumora::FlowUIImp::DAY_COUNT; ++n) {
            SCOPED_TRACE("bar " + std::to_string(n + 1));
            NPGUIProgressBar* bar = page->m_pProgressBar[n];
            ASSERT_NE(bar, nullptr);
            EXPECT_NEAR(bar->GetProgress(), traffic.shares[n], 1e-3f);
            EXPECT_EQ(bar->GetShownProgress(), bar->GetProgress()) << "the bar has risen to its value";
            const NPRect box = bar->GetRenderRealRTAbs();
            const NPRect drawn = DrawnBounds(*bar);
            const int height = drawn.bottom - drawn.top;
            const int expected = static_cast<int>(static_cast<float>(box.bottom - box.top) * traffic.shares[n]);
            EXPECT_NEAR(height, expected, 2);
            if (height <= 0)
                continue;
            EXPECT_GE(drawn.top, box.top - 1);
            EXPECT_LE(drawn.bottom, box.bottom + 1) << "the bar stands on the bottom of its box";
            EXPECT_GE(drawn.bottom, box.bottom - 1);
            EXPECT_GE(drawn.left, box.left - 1);
            EXPECT_LE(drawn.right, box.right + 1);
            EXPECT_LE(drawn.bottom, panel.bottom);
            EXPECT_FALSE(Overlaps(drawn, button)) << "the bar covers the return button";
        }
        if (std::string(traffic.name) == "some")
            WriteScreen("TrafficSome");
        // The return button closes the page through its hide animation.
        TapControl(page->m_preturn_Button);
        bool closed = false;
        for (int i = 0; i < kHudStartFrames && !closed; ++i) {
            Frame();
            closed = Lumora::PanelCenter::self->GetPanel(Lumora::PT_FLOW, false) == nullptr;
        }
        EXPECT_TRUE(closed) << "the return button's tap did not close the page";
    }
}
