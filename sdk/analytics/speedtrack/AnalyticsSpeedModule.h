#pragma once

#include "AnalyticsModule.h"

#include <memory>
#include <mutex>

// The speed-tracking module: on while the SDK is enabled and both the user
// switch and the strategy allow speed tracking. After every applied server
// strategy it takes new targets from the response and starts a run on the
// SDK's operation queue when the scheduler allows; runs never overlap.
class AnalyticsSpeedModule : public AnalyticsModule, public std::enable_shared_from_this<AnalyticsSpeedModule>
{
public:
    static std::shared_ptr<AnalyticsSpeedModule> sharedInstance();
    // Registers the targets (response key 9, row type 10), the results
    // (row types 0 and 1) and their upload package (request key 2).
    static void registerTypes();

    bool checkAndEnable() override;
    bool isEnabled() const override;
    void uploadModuleHistoryData() override;
    void executeFunction() override;
    void executeLocalStrategyInit() override;
    void executeServerStrategyInit(const std::shared_ptr<NSResponsePackage>& response) override;

    // The run's body, on the operation queue.
    bool startSpeedTest();
    bool speedTestRunning() const;
    // Module off and idle (tests; no run may be going).
    void resetForTests();

private:
    mutable std::mutex m_lock;
    bool m_speedModuleEnabled = false;
    bool m_speedTestRunning = false;
};
