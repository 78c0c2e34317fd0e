#include <vector>

#include <gtest/gtest.h>

#include "GameData.h"
#include "LumoraLoader.h"
#include "NPGUIListBoxRow.h"
#include "PairlinkConfig.h"
#include "PlayerData.h"
#include "TutorialUI.h"
#include "TutorialUIImp.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

class TutorialIntroduction : public WrapperFixture
{
protected:
    void SetUp() override
    {
        WrapperFixture::SetUp();
        // Online and logged in, so that the tutorial's game may start.
        Lumora::PairlinkConfig::self->SetOffline(false);
        Lumora::PlayerData::self->SetLogin(true);
    }
};

// The introduction lists its three steps, numbered from 0 (the step the
// page shows first).
TEST_F(TutorialIntroduction, ListsThreeStepsFromTheFirst)
{
    Loader().EnterTutorial();
    auto* tutorial = Opened<Lumora::TutorialUI>(LumoraLoader::TUTORIAL);
    ASSERT_NE(tutorial, nullptr);
    Lumora::TutorialUIImp* page = tutorial->GetPage();
    ASSERT_NE(page, nullptr);

    std::vector<int> ids;
    for (const Lumora::TutorialUI::TutorialData& step : tutorial->GetSteps())
        ids.push_back(step.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    ASSERT_NE(page->m_pContentListBoxRow, nullptr);
    EXPECT_EQ(page->m_pContentListBoxRow->GetItemCount(), 3u) << "the page lists every step";
}

// Its game is the quick mode's, whatever mode the menu was on.
TEST_F(TutorialIntroduction, StartsTheQuickGame)
{
    Lumora::GameData::self->SetGameMode(2);
    Loader().EnterTutorial();
    auto* tutorial = Opened<Lumora::TutorialUI>(LumoraLoader::TUTORIAL);
    ASSERT_NE(tutorial, nullptr);
    tutorial->StartGame();
    EXPECT_EQ(Lumora::GameData::self->GetGameMode(), 1);
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    EXPECT_EQ(Alive(LumoraLoader::PAIRLINK_QUICK).size(), 1u);
    EXPECT_TRUE(Alive(LumoraLoader::PAIRLINK_ENDLESS).empty());
}

} // namespace
