#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "App.h"
#include "EngineHooks.h"
#include "FrameworkHooks.h"
#include "HeadlessGL.h"
#include "PairlinkAI.h"
#include "RandomGenerator.h"
#include "ScopedPlayOffline.h"
#include "SystemFonts.h"
#include "TempDir.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

// The game as the Linux shell runs it (its engine and framework hooks) on
// a headless GL context of kWidth x kHeight: frames go through the platform
// layer's update and render with a fixed step of 1/32 s, touches through
// v3oFrameWorkTouch. The games are played without a server.
class FixedStepGLFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 640;
    static constexpr float kDt = 1.0f / 32.0f;
    static constexpr uint32_t kFinger = 1;

    void SetUp() override
    {
        m_pGL = std::make_unique<HeadlessGL>(kWidth, kHeight);
        ASSERT_TRUE(m_pGL->Ok()) << m_pGL->Error();
        std::filesystem::remove_all(TestUserDir() + "/Documents");
        BeforeStart();
        v3oFrameWorkResetHooks();
        v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
        // The driver's own clock only decides when a frame may start; the
        // game is stepped by exactly 1/32 s whatever it measures.
        hooks.clock = [this] { return m_uNow; };
        hooks.sleepMs = [this](int ms) { m_uNow += static_cast<uint64_t>(ms); };
        hooks.appUpdate = [](float) {
            if (Vezaz::App::self != nullptr)
                Vezaz::App::self->Update(kDt);
        };
        hooks.randomInit = [] { Lumora::RandomGenerator::Init(25u); };
        hooks.tryScreenShot = [] {};
        EngineHooks::Install();
        FrameworkHooks::Install();
        v3oFrameWorkStart();
        v3oFrameWorkInit(kWidth, kHeight);
        m_bStarted = true;
        // As the game program does before its first frame: without the
        // installed faces every system-font text measures 0 wide and draws
        // nothing.
        std::string missingFonts;
        SystemFonts::Install(missingFonts);
        ASSERT_EQ(missingFonts, "") << "no installed font for these system fonts";
        ASSERT_NE(Vezaz::App::self, nullptr);
    }
    void TearDown() override
    {
        if (m_bStarted)
            v3oFrameWorkDone();
        FrameworkHooks::Uninstall();
        EngineHooks::Uninstall();
        v3oFrameWorkResetHooks();
        AfterDone();
        m_pGL.reset();
    }

    // Before the framework starts, and after it is done.
    virtual void BeforeStart() {}
    virtual void AfterDone() {}

    void Frame()
    {
        Step();
        Draw();
    }
    // One fixed step of the game, not drawn: for frames no check looks at
    // (a page's show animation settling, a game's clock running down). On
    // the software renderer drawing is most of a frame's time.
    void Step()
    {
        m_uNow += static_cast<uint64_t>(FRAME_TIME);
        v3oFrameWorkUpdate();
    }
    // The game as it stands, drawn.
    void Draw()
    {
        v3oFrameWorkRender();
        glFinish();
    }
    // n steps, only the last of them drawn.
    void Frames(int n)
    {
        if (n <= 0)
            return;
        for (int i = 1; i < n; ++i)
            Step();
        Frame();
    }

    // A finger down and up on the cell's centre, as the platform delivers it.
    static void Tap(const Lumora::PairlinkAI& rules, const Lumora::PairlinkMap::Pos& cell)
    {
        const Lumora::PairlinkMap::Pos centre = rules.GetPosByVec(cell, true);
        v3oFrameWorkTouch(Vezaz::App::INPUT_DOWN, kFinger, static_cast<int16_t>(centre.x),
                          static_cast<int16_t>(centre.y));
        v3oFrameWorkTouch(Vezaz::App::INPUT_UP, kFinger, static_cast<int16_t>(centre.x),
                          static_cast<int16_t>(centre.y));
    }

    ScopedPlayOffline m_Offline;
    std::unique_ptr<HeadlessGL> m_pGL;
    uint64_t m_uNow = 1000;
    bool m_bStarted = false;
};
