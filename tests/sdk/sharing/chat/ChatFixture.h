#pragma once

#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SharingAppInfo.h"
#include "SharingDevice.h"
#include "SharingPasteboard.h"
#include "SharingPropertyList.h"
#include "SharingUrlDispatcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Every chat-SDK test starts from no pasteboards, no URL handlers, the
// default device and the bundle's app info, on a clock it drives.
class ChatFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clean();
        clock = std::make_shared<SdkManualClock>(1.7e9 + 0.75);
        SdkClock::SetShared(clock);
    }
    void TearDown() override
    {
        Clean();
        SdkClock::SetShared(nullptr);
    }
    static void Clean()
    {
        for (const char* name : {"tessel_data", "tessel_file", "tessel_file0", "tessel_file1", "tessel_file2",
                                 "tessel_register", "tessel_sdk_infomation"})
            SharingPasteboard::removePasteboardWithName(name);
        SharingUrlDispatcher::Reset();
        SharingDevice::Reset();
        SharingAppInfo::UseInfoFile("");
        SdkRunLoop::ResetMain();
    }

    std::shared_ptr<SdkManualClock> clock;
};
