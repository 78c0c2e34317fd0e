#pragma once

#include "AnaMixDataUploader.h"
#include "AnalyticsModule.h"
#include "NSEventRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The analytics SDK's public operations, called by the host (the game's
// platform bridge).
class AnalyticsInterface
{
public:
    using Params = std::optional<AnaEventParams>;

    static int32_t getSDKStatus();
    static bool enableAnalytics(const std::string& uin, const std::string& gatewayIP);
    static bool enableAnalyticsWithoutNetwork(const std::string& uin, const std::string& gatewayIP);
    static bool enableSpeedTrack(bool on);
    // A count of 0 or more limits the speed-test runs per local day.
    static bool setDayMaxSpeedTrackCount(int count);
    static bool enableEventRecord(bool on);
    static bool enableCrashReport(bool on);

    static bool onUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                             const Params& params);
    static bool onDirectUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                   const Params& params);
    static bool onMergeUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                  const Params& params);
    static bool onMergeRealTimeUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                          const Params& params);
    // A count above 50 is ignored.
    static bool setRealTimeEventUploaMaxCount(int count);
    // Only a duration above 0 (minutes) is taken.
    static bool setRealTimeEventUploadDuration(int minutes);

    static bool setGUID(const std::string& guid);
    static bool setUserId(const std::string& userId);
    static bool setAppId(const std::string& appId);
    static bool setContact(const std::string& contact);
    static bool setBundleId(const std::string& bundleId);
    static bool setBundleVersion(const std::string& version);
    static bool setGatewayIp(const std::string& gatewayIp);

    static bool onAppEnterBackGround();
    static bool onAppResuemed();

    static bool enableModuleFunctionBeforeSeverStrategy(bool on);
    static bool setStrategyForMaxPkgSize(int maxPkgSize, int dbMaxSize);
    static bool registAnaUploadConfirmer(std::shared_ptr<AnaUploadConfirmer> confirmer);
    static bool registRealTimeEventDataUploadNotifier(std::shared_ptr<AnaUplaodNotifier> notifier);
    static bool registMixDataUploadNotifier(std::shared_ptr<AnaUplaodNotifier> notifier);

    // Work type 1 only, else null.
    static std::shared_ptr<AnaUploader> getMixDataUploader();
    static std::shared_ptr<AnaUploader> getRealTimeEventDataUploader();
    static std::shared_ptr<AnaUploader> getCrashDataUploader();

    static bool setEnableLowLevelDeviceSupport(bool on);

    // Traffic counters: the switch takes effect at the next local-service
    // start; the counts are bytes sent over the cellular network.
    static bool enableNetFlowRecord(bool on);
    static int64_t getCurrentMonthTotalNetFlow();
    static int64_t getToDayUsedNetFlow();
    static bool cleanNetFlowData();
    static bool setDayMaxUpFlow(int64_t bytes);

    // Drops the SDK's process-wide state (tests): queues drained, timers
    // and lists emptied, the store closed.
    static void resetForTests();

private:
    static bool enable(int32_t workType, const std::string& uin, const std::string& gatewayIP);
    static bool eventsAllowed();
};
