#pragma once

#include <gtest/gtest.h>

#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPGUILib.h"
#include "NPGUITouchProc.h"

// The GUI library over the build's bundle (templates, language table,
// desktop) without a renderer; the parameter picks XML (false) or binary
// (true) window files.
class DesignFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        NPConfig::Reset();
        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUIAdapter = 0;
        NPConfig::mGlobalCoef = 0;
        NPConfig::mBinaryLoad = GetParam();
        NPConfig::mGUILanguagePath = "Language/";
        NPGUILib::Init();
    }
    void TearDown() override
    {
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
        NPConfig::Reset();
    }
    NPGUIDesktop& Desktop() { return *NPGUIDesktop::sInstance; }
};
