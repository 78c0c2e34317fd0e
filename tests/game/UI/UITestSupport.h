#pragma once

#include <gtest/gtest.h>

#include "NPConfig.h"
#include "NPGUIDesktop.h"

// The GUI library over the build's bundle (templates, language table,
// desktop) without a renderer, and the game's page registry. Tests of the
// binary forms set `binary` before SetUp.
class UIFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The desktop's posted messages, as at the end of a frame.
    void EndFrame();
    // Whether the control is still in the desktop's tree.
    static bool OnDesktop(const NPGUIControl* control);
    NPGUIDesktop& Desktop() { return *NPGUIDesktop::sInstance; }

    bool binary = false;
};

// Runs a test body once with XML and once with binary loading.
class UIFormFixture : public UIFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        binary = GetParam();
        UIFixture::SetUp();
    }
};
