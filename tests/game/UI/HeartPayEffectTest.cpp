/*
 * Drives HeartPayEffect frame by frame on a bare window and checks where its heart and coin stand,
 * when each shows, and when the sound plays. The fixture builds the window and swaps in a sound
 * player that records calls in a vector, so a test can count sounds as well as read positions. The
 * tests follow the effect's order of calls: Init with the window, Start with the two points,
 * StartAnim, then Update per frame, and IsFinish with the coin's show event. A last test checks
 * the phase tables by themselves.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "HeartPayEffect.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIWindow.h"
#include "UITestSupport.h"

using namespace Lumora;

namespace {

// Adds a new T under parent and returns a plain pointer to it. The pointer is read before
// release() hands the control to the parent, so the caller must not delete it.
template <class T>
T* AddNamed(NPGUIControl* parent, const char* name)
{
    NPOwned<T> c = NPMakeOwned<T>();
    c->SetName(name);
    c->m_bAcceptPTLS = true;
    c->m_bAcceptSZLS = true;
    T* raw = c.get();
    parent->AddChild(NPGUIControlOwned(c.release()), true);
    return raw;
}

NPVector2 PositionOf(NPGUIControl* c)
{
    return c->m_RenderPT.ToReal(true);
}

// A test window holding the effect's three controls, placed at the origin
// so that real positions read back as given.
class HeartPayTest : public UIFixture
{
protected:
    // The base SetUp has to run first, since Desktop() is used here. The desktop takes over the
    // window, and the fixture keeps only a plain pointer.
    void SetUp() override
    {
        UIFixture::SetUp();
        NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
        window = w.get();
        window->m_bAcceptPTLS = true;
        window->m_bAcceptSZLS = true;
        Desktop().AddChild(NPGUIControlOwned(w.release()), false);
        AddNamed<NPGUIPicture>(window, "Heart_Picture");
        NPGUIPanel* panel = AddNamed<NPGUIPanel>(window, "CoinPay_Panel");
        AddNamed<NPGUIPicture>(panel, "CoinPay_Picture");
        sounds.clear();
        // The player captures this fixture, so TearDown must clear it before the fixture goes
        // away.
        HeartPayEffect::SetSoundPlayer([this](Vezaz::Entity* entity, int id) { sounds.push_back({entity, id}); });
    }
    void TearDown() override
    {
        HeartPayEffect::SetSoundPlayer(nullptr);
        UIFixture::TearDown();
    }

    NPGUIWindow* window = nullptr;
    std::vector<std::pair<Vezaz::Entity*, int>> sounds;
    // A made-up address, not a real object: the recording player only stores it and the tests only
    // compare it, so it must not be dereferenced.
    Vezaz::Entity* const entity = reinterpret_cast<Vezaz::Entity*>(uintptr_t(0x1000));
};

// Without Init, the calls must leave the effect idle: no heart, no elapsed time, no sound, and no
// finish reported. Init with a null window leaves it in the same state.
TEST_F(HeartPayTest, StartBeforeInitDoesNothing)
{
    HeartPayEffect effect;
    effect.Start(10, 10, 200, 300, entity);
    effect.StartAnim();
    effect.Update(0.5f);
    EXPECT_EQ(effect.GetHeart(), nullptr);
    EXPECT_EQ(effect.GetElapsed(), 0.0f);
    EXPECT_TRUE(sounds.empty());
    NPGUIEventArgs args(nullptr);
    EXPECT_FALSE(effect.IsFinish(args, true));
    effect.Init(nullptr);
    EXPECT_EQ(effect.GetHeart(), nullptr);
}

TEST_F(HeartPayTest, HalfSecondFramesJumpToPhaseTwoThenLandOnTheEnd)
{
    HeartPayEffect effect;
    effect.Init(window);
    ASSERT_NE(effect.GetHeart(), nullptr);
    EXPECT_FALSE(effect.GetHeart()->m_bVisible);
    EXPECT_FALSE(effect.GetCoinPayPanel()->m_bVisible);
    effect.Start(100, 100, 500, 420, entity);
    EXPECT_TRUE(effect.GetHeart()->m_bVisible);
    EXPECT_TRUE(effect.GetCoinPayPanel()->m_bVisible);
    EXPECT_FALSE(effect.GetCoinPay()->m_bVisible);
    EXPECT_NEAR(PositionOf(effect.GetHeart()).x, 100.0f, 0.01f);
    // Start already places the hidden coin, offset from the end point by half the heart's size.
    EXPECT_NEAR(PositionOf(effect.GetCoinPay()).x, 500.0f + HeartPayEffect::HEART_HALF_WIDTH, 0.01f);
    EXPECT_NEAR(PositionOf(effect.GetCoinPay()).y, 420.0f + HeartPayEffect::HEART_HALF_HEIGHT, 0.01f);
    // Not moving before StartAnim.
    effect.Update(0.5f);
    EXPECT_EQ(effect.GetElapsed(), 0.0f);
    effect.StartAnim();

    // Layout units hold whole pixels: positions compare within one.
    effect.Update(0.5f); // 0.5 > 0.448: phase 2, 0.052 s into it
    // Two phases are done by now, covering 2/4 of the way across and 1/16 + 3/16 = 4/16 of the way
    // down. With t = 0.052 the heart is expected near x = 323.2 and y = 203.2.
    const float t = 0.5f - HeartPayEffect::HEART_PAY_SPLIT_TOTAL_TIME[1];
    EXPECT_NEAR(PositionOf(effect.GetHeart()).x, 100.0f + 400.0f * (0.5f + t / (4 * 0.224f)), 1.0f);
    EXPECT_NEAR(PositionOf(effect.GetHeart()).y, 100.0f + 320.0f * (4.0f / 16 + 5 * t / (16 * 0.224f)), 1.0f);
    EXPECT_FALSE(effect.GetCoinPay()->m_bVisible);

    // This frame starts at 0.5 s, before the coin's time, so the coin stays hidden and silent even
    // though the frame ends at 1.0 s.
    effect.Update(0.5f); // past 0.8: on the end point
    EXPECT_NEAR(PositionOf(effect.GetHeart()).x, 500.0f, 0.01f);
    EXPECT_NEAR(PositionOf(effect.GetHeart()).y, 420.0f, 0.01f);
    EXPECT_TRUE(effect.GetHeart()->m_bVisible);
    EXPECT_TRUE(sounds.empty());

    effect.Update(0.5f); // the coin shows, the heart goes
    EXPECT_TRUE(effect.GetCoinPay()->m_bVisible);
    EXPECT_FALSE(effect.GetHeart()->m_bVisible);
    // ASSERT stops the test here, because sounds[0] is read next.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first, entity);
    EXPECT_EQ(sounds[0].second, HeartPayEffect::COIN_PAY_SOUND);
}

TEST_F(HeartPayTest, CoinPayShowsAtSevenTenthsWithItsSoundAndItsShowEndFinishes)
{
    HeartPayEffect effect;
    effect.Init(window);
    effect.Start(0, 0, 300, 160, entity);
    effect.StartAnim();
    // A negative value means the coin has not shown yet. If it never shows in the 20 frames (1 s),
    // the value stays -1 and the lower bound below fails.
    float elapsedWhenShown = -1.0f;
    for (int frame = 0; frame < 20 && elapsedWhenShown < 0.0f; ++frame) {
        const float before = effect.GetElapsed();
        effect.Update(0.05f);
        if (effect.GetCoinPay()->m_bVisible)
            elapsedWhenShown = before;
    }
    EXPECT_GE(elapsedWhenShown, HeartPayEffect::HEART_PAY_COIN_TIME);
    EXPECT_LT(elapsedWhenShown, HeartPayEffect::HEART_PAY_COIN_TIME + 0.05f);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].second, 7);

    // Finishing needs both the coin as the control and Show as the event; each of the next two
    // cases gets one of them wrong.
    NPGUIEventArgs hideEnd(effect.GetCoinPay());
    hideEnd.fireEvent = NPGUIEvent::Hide;
    EXPECT_FALSE(effect.IsFinish(hideEnd, true));
    NPGUIEventArgs otherShow(effect.GetHeart());
    otherShow.fireEvent = NPGUIEvent::Show;
    EXPECT_FALSE(effect.IsFinish(otherShow, true));
    EXPECT_TRUE(effect.IsAnimating());
    NPGUIEventArgs showEnd(effect.GetCoinPay());
    showEnd.fireEvent = NPGUIEvent::Show;
    EXPECT_TRUE(effect.IsFinish(showEnd, true));
    EXPECT_FALSE(effect.IsAnimating());
    EXPECT_FALSE(effect.GetCoinPay()->m_bVisible);
    EXPECT_FALSE(effect.GetCoinPayPanel()->m_bVisible);
    EXPECT_FALSE(effect.GetHeart()->m_bVisible);
}

TEST_F(HeartPayTest, SameStartAndEndKeepTheHeartStill)
{
    HeartPayEffect effect;
    effect.Init(window);
    effect.Start(240, 120, 240, 120, entity);
    effect.StartAnim();
    // Seven steps of 0.1 s end near 0.7 s, still within the 0.8 s flight, so this checks the
    // moving phases and not just the landing.
    for (int frame = 0; frame < 7; ++frame) {
        effect.Update(0.1f);
        EXPECT_NEAR(PositionOf(effect.GetHeart()).x, 240.0f, 0.01f);
        EXPECT_NEAR(PositionOf(effect.GetHeart()).y, 120.0f, 0.01f);
    }
}

// Speed times duration gives each phase's share of the path. Across, four quarters add up to 1;
// down, 1/16 + 3/16 + 5/16 + 7/16 also add up to 1, so both axes reach the end point together. A
// changed duration needs its two speeds changed with it.
TEST(HeartPayConstants, PhasesCoverAQuarterAcrossAndTheSquaresDown)
{
    float total = 0.0f;
    for (int k = 0; k < HeartPayEffect::PHASES; ++k) {
        const float time = HeartPayEffect::HEART_PAY_SPLIT_TIME[k];
        total += time;
        EXPECT_NEAR(HeartPayEffect::HEART_PAY_SPLIT_SPEEDX_ARGV[k] * time, 0.25f, 1e-6f);
        EXPECT_NEAR(HeartPayEffect::HEART_PAY_SPLIT_SPEEDY_ARGV[k] * time, (2 * k + 1) / 16.0f, 1e-6f);
    }
    EXPECT_NEAR(total, 0.8f, 1e-6f);
    EXPECT_NEAR(HeartPayEffect::HEART_PAY_SPLIT_SPEEDX_ARGV[0], 1.1160714f, 1e-5f);
    EXPECT_NEAR(HeartPayEffect::HEART_PAY_SPLIT_SPEEDY_ARGV[3], 3.4179685f, 1e-5f);
    EXPECT_NEAR(HeartPayEffect::HEART_PAY_SPLIT_TOTAL_TIME[2], 0.672f, 1e-6f);
}

} // namespace
