/*
 * Drives the background animals of the UI without running animations: the tests build small
 * control trees with the names the animals look up, call SetShow, and report the end of an
 * animation themselves through OnEventAnimStop. The cat picks one of two places at random, so the
 * random source is seeded to known draws first. Its repeat count is static and shared by all cats,
 * which is why the fixture resets it before each test. The rabbit and bear are followed through
 * their states from hidden to hidden.
 */
#include <vector>

#include <gtest/gtest.h>

#include "CatBG.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "RabbitBearBG.h"
#include "RandomGenerator.h"
#include "UITestSupport.h"

using namespace Lumora;

namespace {

template <class T>
T* AddNamedAnimalControl(NPGUIControl* parent, const char* name)
{
    // The control is owned here only until AddChild, where release() hands it to the parent. The
    // returned raw pointer is valid as long as the parent keeps the child, so a test must hold on
    // to its root.
    NPOwned<T> c = NPMakeOwned<T>();
    c->SetName(name);
    c->m_bAcceptPTLS = true;
    c->m_bAcceptSZLS = true;
    T* raw = c.get();
    parent->AddChild(NPGUIControlOwned(c.release()), true);
    return raw;
}

// A seed of the game's random source whose first `count` draws of Rand(2)
// are all 0.
uint32_t SeedOfZeros(int count)
{
    // Tries seeds in turn and drops one at its first non-zero draw. With even draws about one seed
    // in 2^count fits, so nine zeros take some 512 attempts.
    for (uint32_t seed = 1;; ++seed) {
        RandomGenerator::Init(seed);
        int n = 0;
        while (n < count && RandomGenerator::Rand(2) == 0)
            ++n;
        if (n == count) {
            // The test draws have moved the generator on, so it is seeded again; the caller then
            // gets the zeros from the first draw.
            RandomGenerator::Init(seed);
            return seed;
        }
    }
}

class AnimalTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // The static count outlives a test, and a value left by an earlier one would bring the
        // forced change of place too soon.
        CatBG::SAME_POS_COUNT = 0;
    }
    // Each place has its own panel with an appear picture inside, while the exist and disappear
    // pictures hang directly under the root.
    NPOwned<NPGUIPanel> CatRoot()
    {
        NPOwned<NPGUIPanel> root = NPMakeOwned<NPGUIPanel>();
        for (int i = 0; i < 2; ++i) {
            NPGUIPanel* pos = AddNamedAnimalControl<NPGUIPanel>(root.get(), i == 0 ? "CatPos0_Panel" : "CatPos1_Panel");
            AddNamedAnimalControl<NPGUIPicture>(pos, i == 0 ? "CatAppear1_Picture" : "CatAppear2_Picture");
        }
        AddNamedAnimalControl<NPGUIPicture>(root.get(), "CatExist1_Picture");
        AddNamedAnimalControl<NPGUIPicture>(root.get(), "CatDisappear1_Picture");
        return root;
    }
    // Shows the cat, records its position, and ends its appear animation.
    static int ShowOnce(CatBG& cat)
    {
        cat.SetShow(true);
        const int pos = cat.GetPosition();
        EXPECT_TRUE(cat.GetRoot()->m_bVisible);
        EXPECT_TRUE(cat.GetPosPanel(pos)->m_bVisible);
        EXPECT_FALSE(cat.GetPosPanel(1 - pos)->m_bVisible);
        // Stands in for the end of the animation; the event is matched by its source, so it must
        // come from the picture of the place in use. Afterwards the root is hidden and the cat can
        // be shown again.
        NPGUIEventArgs end(cat.GetAppear(pos));
        EXPECT_TRUE(cat.OnEventAnimStop(end));
        EXPECT_FALSE(cat.GetRoot()->m_bVisible);
        return pos;
    }
};

TEST_F(AnimalTest, CatUsesOnePlaceAtMostFourTimesInARow)
{
    SeedOfZeros(9);
    NPOwned<NPGUIPanel> root = CatRoot();
    CatBG cat;
    cat.Init(root.get());
    EXPECT_FALSE(root->m_bVisible);
    std::vector<int> positions;
    for (int i = 0; i < 9; ++i)
        positions.push_back(ShowOnce(cat));
    // All draws are 0, so each 1 is a forced change. A repeat raises SAME_POS_COUNT, and at 3 the
    // next repeat goes to the other place and resets it. The first run has only three shows
    // because the very first already counts as a repeat; after a real change of place the run is
    // four.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(AnimalTest, CatsShareOneCountAndAShowingCatIgnoresAnotherShow)
{
    SeedOfZeros(4);
    NPOwned<NPGUIPanel> rootA = CatRoot();
    NPOwned<NPGUIPanel> rootB = CatRoot();
    CatBG a;
    CatBG b;
    a.Init(rootA.get());
    b.Init(rootB.get());
    EXPECT_EQ(ShowOnce(a), 0);
    EXPECT_EQ(ShowOnce(b), 0);
    EXPECT_EQ(ShowOnce(a), 0);
    EXPECT_EQ(CatBG::SAME_POS_COUNT, 3);
    // This is only the second show of b, yet it has to change place, because the shows of a
    // counted as well.
    b.SetShow(true);
    EXPECT_EQ(b.GetPosition(), 1);
    EXPECT_EQ(CatBG::SAME_POS_COUNT, 0);
    // The cat is already showing, so the call draws no new place and leaves the first one
    // standing.
    b.SetShow(true);
    EXPECT_EQ(b.GetPosition(), 1);
    b.SetShow(false);
    EXPECT_FALSE(rootB->m_bVisible);
    EXPECT_FALSE(b.GetAppear(1)->m_bVisible);
    // The source is a root panel and none of the cat's pictures, so the event is not taken as the
    // end of its animation.
    NPGUIEventArgs stranger(rootA.get());
    EXPECT_FALSE(a.OnEventAnimStop(stranger));
    // A cat that never had Init called counts as finished and answers true for any event.
    CatBG unbound;
    EXPECT_TRUE(unbound.OnEventAnimStop(stranger));
    EXPECT_TRUE(unbound.IsFinish());
}

TEST_F(AnimalTest, RabbitAndBearAppearStayAndLeave)
{
    NPOwned<NPGUIPanel> root = NPMakeOwned<NPGUIPanel>();
    for (const char* name : {"Rabbitappear_Picture", "Bearappear_Picture", "Rabbitexit_Picture", "Bearexit_Picture",
                             "Rabbitdisappear_Picture", "Beardisappear_Picture"})
        AddNamedAnimalControl<NPGUIPicture>(root.get(), name);
    RabbitBearBG animals;
    animals.Init(root.get());
    EXPECT_EQ(animals.GetState(), RabbitBearBG::HIDDEN);
    EXPECT_FALSE(root->m_bVisible);
    // Reports an animation end for one control and passes on the result, which is true only when
    // the last animal has gone.
    auto end = [&](NPGUIControl* c) {
        NPGUIEventArgs args(c);
        return animals.OnEventAnimStop(args);
    };

    animals.SetShow(true);
    EXPECT_EQ(animals.GetState(), RabbitBearBG::APPEARING);
    EXPECT_TRUE(root->m_bVisible);
    // Each appear end moves one step on, to ONE_STAYS and then BOTH_STAY, and the stay picture
    // takes the place of the one that ended.
    EXPECT_FALSE(end(animals.GetAppear(0)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::ONE_STAYS);
    EXPECT_TRUE(animals.GetStay(0)->m_bVisible);
    EXPECT_FALSE(end(animals.GetAppear(1)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::BOTH_STAY);
    animals.SetShow(false);
    EXPECT_EQ(animals.GetState(), RabbitBearBG::LEAVING);
    EXPECT_FALSE(animals.GetStay(0)->m_bVisible);
    // The animals may finish in either order: index 1 leaves first here, index 0 first in the next
    // test. What counts is how many have gone, and the second one hides the root.
    EXPECT_FALSE(end(animals.GetDisappear(1)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::ONE_LEFT);
    EXPECT_TRUE(end(animals.GetDisappear(0)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::HIDDEN);
    EXPECT_FALSE(root->m_bVisible);
}

TEST_F(AnimalTest, LeavingWhileStillAppearingEndsHidden)
{
    NPOwned<NPGUIPanel> root = NPMakeOwned<NPGUIPanel>();
    for (const char* name : {"Rabbitappear_Picture", "Bearappear_Picture", "Rabbitexit_Picture", "Bearexit_Picture",
                             "Rabbitdisappear_Picture", "Beardisappear_Picture"})
        AddNamedAnimalControl<NPGUIPicture>(root.get(), name);
    RabbitBearBG animals;
    animals.Init(root.get());
    auto end = [&](NPGUIControl* c) {
        NPGUIEventArgs args(c);
        return animals.OnEventAnimStop(args);
    };
    animals.SetShow(true);
    // Hiding cuts the appear animations short and goes straight to LEAVING, without passing
    // through the stay states.
    animals.SetShow(false);
    EXPECT_FALSE(animals.GetAppear(0)->m_bVisible);
    EXPECT_FALSE(animals.GetAppear(1)->m_bVisible);
    // A late appear end changes nothing in state 4 or 5.
    EXPECT_FALSE(end(animals.GetAppear(0)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::LEAVING);
    EXPECT_FALSE(end(animals.GetDisappear(0)));
    // This late event arrives between the two disappear ends. Were it counted, the animals would
    // be hidden before the second one had left.
    EXPECT_FALSE(end(animals.GetAppear(1)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::ONE_LEFT);
    EXPECT_TRUE(end(animals.GetDisappear(1)));
    EXPECT_EQ(animals.GetState(), RabbitBearBG::HIDDEN);
    // Appear from any state starts over.
    animals.SetShow(true);
    animals.SetShow(true);
    EXPECT_EQ(animals.GetState(), RabbitBearBG::APPEARING);
    // Without Init there are no controls to show, so the state must stay HIDDEN.
    RabbitBearBG unbound;
    unbound.SetShow(true);
    EXPECT_EQ(unbound.GetState(), RabbitBearBG::HIDDEN);
}

} // namespace
