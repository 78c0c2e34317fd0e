/*
 * Checks the toast view's fade timing, early stop and layout without real waiting. The fixture
 * puts a manual clock and an emptied main run loop under each toast, and a test steps time with
 * At, then reads the opacity, completion count or frames.
 */
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "UINotifyView.h"

#include <gtest/gtest.h>

namespace {

class UINotifyViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
    }
    void TearDown() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
    }
    // Moves the clock to `t` seconds after the start and runs what is due.
    void At(double t)
    {
        // The clock moves before the run, because steps are due by its time. Times count from
        // kStart, not from the previous call: At(0.25) then At(0.5) moves 0.25 s.
        clock->Set(kStart + t);
        SdkRunLoop::Main().RunDue();
    }

    static constexpr double kStart = 5000.0;
    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(kStart);
};

} // namespace

TEST_F(UINotifyViewTest, FadesInHoldsAndFadesOut)
{
    auto toast = UINotifyView::notifyViewWithImage(std::nullopt, "hi");
    EXPECT_EQ((VarnholtRect{0, 0, 280, 45}), toast->frame());
    EXPECT_EQ(0.0, toast->currentOpacity());
    EXPECT_EQ(0.0, toast->contentAlpha());
    int completions = 0;
    toast->presentWithDuration(1.0, 0.5, [&] { ++completions; });

    struct Step
    {
        double t;
        double opacity;
        bool animating;
    };
    // A 0.5 s fade up to 0.75, a 1.0 s hold and a 0.5 s fade out end at 2.0 s. Halfway through
    // either fade, at 0.25 and 1.75, the opacity is 0.375.
    const Step steps[] = {
        {0.25, 0.375, true}, {0.5, 0.75, true}, {1.25, 0.75, true},
        {1.5, 0.75, true},   {1.75, 0.375, true}, {2.0, 0.0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        At(s.t);
        EXPECT_NEAR(s.opacity, toast->currentOpacity(), 1e-3);
        EXPECT_EQ(s.animating, toast->isAnimating());
    }
    EXPECT_EQ(1, completions);
}

TEST_F(UINotifyViewTest, AStoppedToastTakesNoFurtherStep)
{
    auto toast = UINotifyView::notifyViewWithImage(std::nullopt, "hi");
    int completions = 0;
    toast->presentWithDuration(1.0, 0.5, [&] { ++completions; });
    At(0.25);
    toast->setIsAnimating(false);
    const double stoppedAt = toast->currentOpacity();
    // 3.0 s is past the 2.0 s a full run takes, so a step still queued would show here.
    At(3.0);
    EXPECT_EQ(0, completions);
    EXPECT_EQ(stoppedAt, toast->currentOpacity());

    // A toast dropped in the middle of its steps leaves nothing behind.
    auto other = UINotifyView::notifyViewWithImage(std::nullopt, "x");
    other->presentWithDuration(1.0, 0.5, [&] { ++completions; });
    other.reset();
    At(10.0);
    EXPECT_EQ(0, completions);
}

TEST_F(UINotifyViewTest, ImageAndTextAreCentredTogether)
{
    VarnholtImage icon;
    ASSERT_TRUE(icon.Assign(44, 44, std::vector<uint8_t>(44 * 44 * 4, 255)));
    auto toast = UINotifyView::notifyViewWithImage(icon, "abcd");
    const double textWidth = UINotifyView::TextWidth("abcd", 14);
    EXPECT_EQ(28.0, textWidth);
    // The 44-pixel icon is laid out 22 wide. With 28 of text, the pair starts at (280 - 22 - 28) /
    // 2 = 115 and the label at 137; without the icon the label starts at 126.
    EXPECT_EQ((VarnholtRect{(280 - 22 - textWidth) / 2, (45 - 22) / 2.0, 22, 22}), toast->imageViewFrame());
    EXPECT_EQ((VarnholtRect{(280 - 22 - textWidth) / 2 + 22, 0, textWidth, 45}), toast->textLabelFrame());
    toast->setImage(std::nullopt);
    EXPECT_EQ((VarnholtRect{(280 - textWidth) / 2, 0, textWidth, 45}), toast->textLabelFrame());
    toast->setCenter(160, 240);
    EXPECT_EQ((VarnholtRect{20, 217.5, 280, 45}), toast->frame());
}
