#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entity.h"
#include "EntityManager.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "NPGUIActorKeyCtrlMove.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIWindow.h"
#include "NPOwned.h"
#include "PageTable.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "WalkProbe.h"

namespace {

// What a probe says at its first frame.
std::string FirstLook()
{
    std::FILE* out = std::tmpfile();
    if (out == nullptr)
        return {};
    WalkProbe probe(out);
    probe.Frame(0);
    std::string said;
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
        said += char(c);
    std::fclose(out);
    return said;
}

} // namespace

// The ledger's counts as the walk reads them: each event by its category,
// number and name, once made and once acted on; an event made and never
// acted on has no "heard" line.
TEST(WalkProbeEvents, EachEventIsToldByCategoryNumberAndNameOnceMadeAndOnceHeard)
{
    Vezaz::EventLedger::Reset();
    Vezaz::EventLedger::Posted(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_CHANGED);
    Vezaz::EventLedger::Heard(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_CHANGED);
    Vezaz::EventLedger::Posted(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_PAGE_FAILED);
    const std::string said = FirstLook();
    Vezaz::EventLedger::Reset();
    EXPECT_NE(said.find("probe: event posted 6 51 SCORE_CHANGED\n"), std::string::npos) << said;
    EXPECT_NE(said.find("probe: event heard 6 51 SCORE_CHANGED\n"), std::string::npos) << said;
    EXPECT_NE(said.find("probe: event posted 9 8 PAGE_FAILED\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("probe: event heard 9 8"), std::string::npos) << said;
    EXPECT_EQ(said.find("probe: event posted 6 8 "), std::string::npos) << said;
}

namespace {

// The head-up page of a game as the page registry holds it: a group with
// another label, then a group holding the score's and the combo's labels.
NPGUIWindow* MakeHeadUp()
{
    const struct
    {
        const char* name;
        std::vector<const char*> labels;
    } groups[] = {{"Lives_Panel", {"Lives_Label"}}, {"Counts_Panel", {"Score_Label", "CountPB_Label"}}};
    NPOwned<NPGUIWindow> page = NPMakeOwned<NPGUIWindow>();
    page->SetName("HeadUp");
    for (const auto& group : groups) {
        NPGUIControl* panel = page->AddChild(NPGUIControlOwned(NPMakeOwned<NPGUIPanel>().release()), true);
        panel->SetName(group.name);
        for (const char* label : group.labels)
            panel->AddChild(NPGUIControlOwned(NPMakeOwned<NPGUILabel>().release()), true)->SetName(label);
    }
    NPGUIWindow* raw = page.get();
    NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(page.release()), true);
    return raw;
}

// A head-up page without the pulsed labels.
NPGUIWindow* MakeBareHeadUp()
{
    NPOwned<NPGUIWindow> page = NPMakeOwned<NPGUIWindow>();
    page->SetName("BareHeadUp");
    NPGUIWindow* raw = page.get();
    NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(page.release()), true);
    return raw;
}

// A probe over a desktop, the page registry and the entities, with no
// page and no entity yet: the frames it is shown are between its looks,
// so only the per-frame lines (pulses, bursts) come.
class WalkProbeEffects : public testing::Test
{
protected:
    void SetUp() override
    {
        NPGUIDesktop::Init();
        Lumora::PanelCenter::Create();
        Vezaz::EntityManager::Create();
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        probe = std::make_unique<WalkProbe>(out);
    }
    void TearDown() override
    {
        probe.reset();
        if (out != nullptr)
            std::fclose(out);
        Vezaz::EntityManager::Destroy();
        Lumora::PanelCenter::Destroy();
        NPGUIDesktop::ShutDown();
    }
    // The page of that type, made by the creator.
    static NPGUIWindow* AddPage(int type, Lumora::PanelCreator creator)
    {
        Lumora::PanelCenter::self->SetCreator(type, creator);
        return Lumora::PanelCenter::self->GetPanel(type, true);
    }
    static NPGUIControl* Find(NPGUIControl* control, const std::string& name)
    {
        if (control->GetName() == name)
            return control;
        for (size_t i = 0; i < control->GetChildCount(); ++i)
            if (NPGUIControl* found = Find(control->GetChild(i), name))
                return found;
        return nullptr;
    }
    // The next frame, one between two looks; what it said.
    std::string NextFrame()
    {
        const long at = std::ftell(out);
        ++frame;
        if (frame % 10 == 0)
            ++frame;
        probe->Frame(frame);
        std::string said;
        std::fseek(out, at, SEEK_SET);
        for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
            said += char(c);
        std::fseek(out, 0, SEEK_END);
        return said;
    }

    std::FILE* out = nullptr;
    std::unique_ptr<WalkProbe> probe;
    long frame = 0;
};

} // namespace

// A head-up label's key animation is told once as it starts, each time it
// starts; one that stops says nothing. Either game's page is looked at.
TEST_F(WalkProbeEffects, AHeadUpLabelsPulseIsToldOnceEachTimeItsAnimationStarts)
{
    for (const int type : {Lumora::PT_QUICK_GAME, Lumora::PT_ENDLESS_GAME}) {
        SCOPED_TRACE(type);
        NPGUIWindow* page = AddPage(type, &MakeHeadUp);
        ASSERT_NE(page, nullptr);
        NPGUIControl* score = Find(page, "Score_Label");
        NPGUIControl* combo = Find(page, "CountPB_Label");
        ASSERT_TRUE(score != nullptr && combo != nullptr);
        EXPECT_EQ(NextFrame(), "") << "shown, not playing";
        score->GetMoveCtrl().SetPlay(true);
        EXPECT_EQ(NextFrame(), "probe: pulse Score_Label\n");
        EXPECT_EQ(NextFrame(), "") << "still the same pulse";
        combo->GetMoveCtrl().SetPlay(true);
        EXPECT_EQ(NextFrame(), "probe: pulse CountPB_Label\n");
        score->GetMoveCtrl().SetPlay(false);
        combo->GetMoveCtrl().SetPlay(false);
        EXPECT_EQ(NextFrame(), "");
        score->GetMoveCtrl().SetPlay(true);
        EXPECT_EQ(NextFrame(), "probe: pulse Score_Label\n") << "a new pulse";
        score->GetMoveCtrl().SetPlay(false);
        EXPECT_EQ(NextFrame(), "");
        Lumora::PanelCenter::self->DelPanel(type);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// What is not on screen does not pulse: a hidden label, a label of a
// hidden page; a page without the labels leaves the other page's to tell.
// Looking makes no page.
TEST_F(WalkProbeEffects, OnlyAShownLabelOfAShownHeadUpPagePulses)
{
    NPGUIWindow* quick = AddPage(Lumora::PT_QUICK_GAME, &MakeBareHeadUp);
    NPGUIWindow* endless = AddPage(Lumora::PT_ENDLESS_GAME, &MakeHeadUp);
    ASSERT_TRUE(quick != nullptr && endless != nullptr);
    NPGUIControl* score = Find(endless, "Score_Label");
    ASSERT_NE(score, nullptr);
    score->m_bVisible = false;
    score->GetMoveCtrl().SetPlay(true);
    EXPECT_EQ(NextFrame(), "") << "a hidden label";
    score->m_bVisible = true;
    endless->m_bVisible = false;
    EXPECT_EQ(NextFrame(), "") << "a hidden page";
    endless->m_bVisible = true;
    EXPECT_EQ(NextFrame(), "probe: pulse Score_Label\n") << "the other page lacks the label";
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_QUICK_GAME);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    score->GetMoveCtrl().SetPlay(false);
    EXPECT_EQ(NextFrame(), "");
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false), nullptr)
        << "the probe looks for a page, it makes none";
}

// Entities without a board, alive or dead, burst nothing; without a
// registry or entities, nothing pulses or bursts.
TEST_F(WalkProbeEffects, NoBoardNoRegistryAndNoEntitiesSayNothing)
{
    for (const char* const name : {"Splash", "Login"}) {
        auto entity = std::make_unique<Vezaz::Entity>(Vezaz::EntityManager::self->GenerateEntityID(), name, "");
        ASSERT_NE(Vezaz::EntityManager::self->AddEntity(std::move(entity)), nullptr);
    }
    EXPECT_EQ(NextFrame(), "");
    Vezaz::EntityManager::Destroy();
    Lumora::PanelCenter::Destroy();
    EXPECT_EQ(NextFrame(), "");
}
