#pragma once

#include "FakeMivoApp.h"
#include "MivoApi.h"
#include "MivoApiDatastore.h"
#include "MivoPasteboardMgr.h"
#include "SdkRunLoop.h"
#include "SharingUrlDispatcher.h"
#include "VarnholtLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// No apps but the fake messaging app a test installs, a fresh datastore and
// an empty log. Pasteboards live in the case's own user folder.
class ShareFixture : public ::testing::Test
{
protected:
    static constexpr const char* kHostScheme = "Mivo0000002A";

    void SetUp() override { Reset(); }
    void TearDown() override
    {
        app.Uninstall();
        Reset();
    }

    static void Reset()
    {
        SharingUrlDispatcher::Reset();
        SdkRunLoop::ResetMain();
        MivoApiDatastore::destroy();
        MivoPasteboardMgr::destroy();
        VarnholtLog::Reset();
    }

    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            SdkRunLoop::Main().RunDue();
    }

    // Whether a log line holds the text.
    static bool Logged(const std::string& text)
    {
        const auto& lines = VarnholtLog::Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    static size_t LogCount() { return VarnholtLog::Lines().size(); }

    FakeMivoApp app;
};
