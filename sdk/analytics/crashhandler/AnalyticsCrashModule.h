#pragma once

#include "AnalyticsModule.h"

#include <memory>
#include <mutex>
#include <string>

// The crash module: runs while the SDK is enabled, the user's crash switch
// is on and the strategy enables crash reports.
//
// Switching on first stores the reports a crashed earlier run left in the
// report directory as crash rows (type 3), then installs CBugReport over the
// handlers in place and a terminate handler that names an uncaught
// exception in the report; switching off uninstalls both, which restores
// exactly the handlers they replaced. A later switch-on installs them again. The rows go out after
// each successful strategy query (uploadModuleHistoryData).
class AnalyticsCrashModule : public AnalyticsModule
{
public:
    static std::shared_ptr<AnalyticsCrashModule> sharedInstance();
    // Switches capture off and forgets the module (tests).
    static void resetShared();
    // "Documents" under the user folder.
    static std::string reportDir();

    bool checkAndEnable() override;
    bool isEnabled() const override;
    void uploadModuleHistoryData() override;

    // Rows stored from report files by the last switch-on.
    int importedReports() const;

private:
    bool install();

    mutable std::mutex m_lock;
    bool m_crashModuleEnabled = false;
    int m_importedReports = 0;
};
