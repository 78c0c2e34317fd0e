#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "LumoraLoader.h"
#include "LumoraPlatformObserver.h"
#include "SplashUI.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

using SplashShareAnswer = WrapperFixture;

// A share that failed for want of the app tells the player on the main menu;
// another entity event, whatever it carries, is no share's answer.
TEST_F(SplashShareAnswer, OnlyAFailedShareTellsThePlayer)
{
    Loader().EnterSplash();
    for (int i = 0; i < 5 && Alive(LumoraLoader::SPLASH).empty(); ++i)
        Loader().Update(0.03f);
    auto* splash = Opened<Lumora::SplashUI>(LumoraLoader::SPLASH);
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetPage(), nullptr);
    BoxProbe::CloseAll();
    ShareRet ret;
    ret.flag = Lumora::SplashUI::SHARE_NOT_INSTALLED;
    Vezaz::Event other(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ANIMATION_END, &ret);
    splash->OnEvent(&other);
    EXPECT_TRUE(BoxProbe::Open().empty());
    Vezaz::Event failed(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_SHARE_FAILED, &ret);
    splash->OnEvent(&failed);
    EXPECT_EQ(BoxProbe::Open().size(), 1u);
    BoxProbe::CloseAll();
}

} // namespace
