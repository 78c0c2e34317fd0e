#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakePanelPorts.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIWindow.h"
#include "RollingInfoPanelUITemplate.h"

using Lumora::RollingInfoPanelUITemplate;

namespace {

constexpr float kFrame = 0.06f; // one frame is one scroll step (> 0.05 s)

// The strip of the page layouts: a 400-pixel panel with the label and the
// decoration; the label is 100 pixels wide (no font engine in these tests).
class RollingPanelTest : public ::testing::Test
{
protected:
    RollingPanelTest()
    {
        RollingInfoPanelUITemplate::ResetStatics();
        root = NPGUIPanel::NewControl();
        root->SetName("topTips_Panel");
        root->SetRenderRealW(400.0f);
        label = static_cast<NPGUILabel*>(AddNamed<NPGUILabel>(root.get(), "toptips_Label"));
        label->SetRenderRealW(100.0f);
        AddNamed<NPGUIPicture>(root.get(), "dec_Picture");
        strip = std::make_unique<RollingInfoPanelUITemplate>(root.get(), true);
    }
    ~RollingPanelTest() override { RollingInfoPanelUITemplate::ResetStatics(); }

    // Frames until the strip stops rolling (bounded).
    int RollToEnd()
    {
        int frames = 0;
        while (strip->IsRolling() && frames < 10000) {
            strip->Update(kFrame);
            ++frames;
        }
        return frames;
    }

    PanelConfigFixture config;
    FakePanelPorts notices;
    NPGUIControlOwned root;
    NPGUILabel* label = nullptr;
    std::unique_ptr<RollingInfoPanelUITemplate> strip;
};

TEST_F(RollingPanelTest, BindingStartsTheLabelBeyondTheRightEdge)
{
    EXPECT_EQ(strip->GetLabel(), label);
    EXPECT_NE(strip->GetDecoration(), nullptr);
    EXPECT_FLOAT_EQ(strip->GetLabelX(), 400.0f);
    EXPECT_EQ(label->GetTextA(), "");
}

TEST_F(RollingPanelTest, NoticeSpeedLevelSetsPixelsPerStep)
{
    const std::pair<uint8_t, float> cases[] = {{2, 10.0f}, {0, 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        strip->SetCurrRollingState();
        notices.notices = {FakePanelPorts::Notice(1, c.first, 0, 0, "hello")};
        strip->Update(kFrame); // starts rolling
        strip->Update(kFrame); // loads the notice
        strip->Update(kFrame); // first step
        const float before = strip->GetLabelX();
        strip->Update(kFrame);
        EXPECT_FLOAT_EQ(strip->GetSpeed(), c.second);
        EXPECT_FLOAT_EQ(before - strip->GetLabelX(), c.second);
        EXPECT_EQ(label->GetTextA(), "hello");
        EXPECT_TRUE(root->m_bVisible);
    }
}

TEST_F(RollingPanelTest, RepeatedNoticeScrollsThreeTimesWithPausesAndThreeReports)
{
    notices.notices = {FakePanelPorts::Notice(7, 2, 5, 2)};
    std::vector<float> passEnds; // strip time at the end of each pass
    float clock = 0.0f;
    for (int frame = 0; frame < 5000 && !notices.notices.empty(); ++frame) {
        const bool wasRolling = strip->IsRolling();
        strip->Update(kFrame);
        clock += kFrame;
        if (wasRolling && !strip->IsRolling())
            passEnds.push_back(clock);
    }
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_EQ(notices.reports, (std::vector<uint64_t>{7, 7, 7}));
    ASSERT_EQ(passEnds.size(), 3u);
    // Each pass after a pause takes as long as the first plus the 5 s pause.
    const float firstPass = passEnds[0];
    EXPECT_NEAR(passEnds[1] - passEnds[0], firstPass + 5.0f, 0.5f);
    EXPECT_NEAR(passEnds[2] - passEnds[1], firstPass + 5.0f, 0.5f);
    // Idle again: invisible.
    strip->Update(kFrame);
    EXPECT_FALSE(root->m_bVisible);
}

// The main menu puts its strip on the right of the page: wherever the panel
// sits, a pass lasts until the whole text has left the panel's left edge.
TEST_F(RollingPanelTest, PassScrollsTheWholeTextThroughAPanelAwayFromThePageEdge)
{
    for (const float panelX : {0.0f, 640.0f}) {
        SCOPED_TRACE(panelX);
        RollingInfoPanelUITemplate::ResetStatics();
        root->SetRenderRealX(panelX);
        label->SetRenderRealX(400.0f);
        notices.notices = {FakePanelPorts::Notice(1, 0, 0, 0)};
        notices.reports.clear();
        float leftmost = 400.0f;
        for (int frame = 0; frame < 10000 && notices.reports.empty(); ++frame) {
            strip->Update(kFrame);
            if (strip->IsRolling())
                leftmost = std::min(leftmost, strip->GetLabelX());
        }
        ASSERT_EQ(notices.reports.size(), 1u);
        // Speed 4 from x 400: the last step shown puts the 100-pixel label's
        // right end just inside the left edge.
        EXPECT_LT(leftmost, -96.0f + 4.0f);
        EXPECT_GE(leftmost + 100.0f, 0.0f);
        EXPECT_FLOAT_EQ(strip->GetLabelX(), 400.0f); // back at the right edge
    }
}

TEST_F(RollingPanelTest, NoPassStartsWhileTheNoticeBoardIsVisible)
{
    NPGUIWindow board;
    notices.pages = {{17, &board}};
    notices.notices = {FakePanelPorts::Notice(1, 0, 0, 0)};
    for (int frame = 0; frame < 20; ++frame)
        strip->Update(kFrame);
    EXPECT_FALSE(strip->IsRolling());
    EXPECT_FALSE(root->m_bVisible);

    board.SetVisible(false);
    strip->Update(kFrame);
    EXPECT_TRUE(strip->IsRolling());
    // A pass already rolling continues under a board shown afterwards.
    board.SetVisible(true);
    RollToEnd();
    EXPECT_EQ(notices.reports.size(), 1u);
}

TEST_F(RollingPanelTest, LeavingThePageCountsTheRollingNoticeAsOnePass)
{
    notices.notices = {FakePanelPorts::Notice(4, 0, 3, 1)};
    strip->Update(kFrame);
    ASSERT_TRUE(strip->IsRolling());
    strip->SetCurrRollingState();
    EXPECT_FALSE(strip->IsRolling());
    EXPECT_EQ(notices.reports, (std::vector<uint64_t>{4}));
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].dwValue7, 0u);
    EXPECT_FLOAT_EQ(strip->GetLabelX(), 400.0f);
    strip->SetCurrRollingState();
    EXPECT_EQ(notices.reports.size(), 1u);
}

TEST_F(RollingPanelTest, TenMinutesLoggedInRequestsTheNoticeListOnce)
{
    notices.loggedIn = true;
    notices.nowMs = 1000;
    strip->Update(kFrame);
    notices.nowMs += 599999;
    strip->Update(kFrame);
    EXPECT_TRUE(notices.requests.empty());
    notices.nowMs += 1;
    strip->Update(kFrame);
    EXPECT_EQ(notices.requests, (std::vector<int>{1}));
    strip->Update(kFrame);
    EXPECT_EQ(notices.requests.size(), 1u);
    notices.nowMs += 600000;
    strip->Update(kFrame);
    EXPECT_EQ(notices.requests.size(), 2u);
}

TEST_F(RollingPanelTest, NoRequestWhileLoggedOut)
{
    notices.loggedIn = false;
    notices.nowMs = 5;
    strip->Update(kFrame);
    notices.nowMs += 3600000;
    strip->Update(kFrame);
    EXPECT_TRUE(notices.requests.empty());
}

TEST_F(RollingPanelTest, RefreshSignalResumesANewStripAtTheLastPosition)
{
    notices.notices = {FakePanelPorts::Notice(1, 0, 0, 0)};
    for (int frame = 0; frame < 10; ++frame)
        strip->Update(kFrame);
    const float reached = RollingInfoPanelUITemplate::FLOAT_ROLLING_POS;
    ASSERT_LT(reached, 400.0f);

    RollingInfoPanelUITemplate::SetRefreshSignal(true);
    RollingInfoPanelUITemplate next(root.get(), true);
    next.RefreshData();
    EXPECT_FALSE(RollingInfoPanelUITemplate::GetRefreshSignal());
    EXPECT_FLOAT_EQ(next.GetLabelX(), reached);
    EXPECT_FALSE(root->m_bVisible);
    // Without the signal a refresh only hides the strip.
    label->SetRenderRealX(300.0f);
    next.RefreshData();
    EXPECT_FLOAT_EQ(next.GetLabelX(), 300.0f);
}

} // namespace
