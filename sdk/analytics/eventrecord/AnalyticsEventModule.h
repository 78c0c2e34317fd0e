#pragma once

#include "AnalyticsModule.h"

#include <memory>
#include <mutex>

// The user-event module: runs while the SDK is enabled, the user's event
// switch is on and the strategy enables event recording.
class AnalyticsEventModule : public AnalyticsModule
{
public:
    static std::shared_ptr<AnalyticsEventModule> sharedInstance();
    // Registers the event record, its request package and the real-time
    // handler (the first registration of each key holds).
    static void registerTypes();

    bool checkAndEnable() override;
    bool isEnabled() const override;
    void uploadModuleHistoryData() override;

private:
    mutable std::mutex m_lock;
    bool m_eventModuleEnabled = false;
};
