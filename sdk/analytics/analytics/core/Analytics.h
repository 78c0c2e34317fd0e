/*
 * Declares the core that the other analytics classes ask for the strategy, the modules and the
 * user's switches. Single values are atomics read directly; the strategy, module list and
 * confirmer are handed out as copies under a mutex. enableAnlytics has to come first, since it
 * sets the work type that initLocalService branches on. After that the server's answers change the
 * strategy through updateStrategy.
 */
#pragma once

#include "AnalyticsModule.h"
#include "LocalStrategy.h"
#include "SdkRunLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The analytics core: enable state, user switches, the strategy in force,
// the modules and the start-up service. One per process.
class Analytics
{
public:
    // The first loads, queries and refreshes strategies; the second runs on local switches without
    // asking the server.
    static constexpr int32_t kWorkTypeNetwork = 0;
    static constexpr int32_t kWorkTypeWithoutNetwork = 1;

    // enableAnlytics sets kStatusEnabled, initLocalService moves on to kStatusLocalServiceUp or
    // kStatusFailed, and an answered strategy query sets kStatusServerStrategy. cleanAnalytics
    // goes back to kStatusNotStarted.
    static constexpr int32_t kStatusNotStarted = 0;
    static constexpr int32_t kStatusEnabled = 1;
    static constexpr int32_t kStatusLocalServiceUp = 2;
    static constexpr int32_t kStatusServerStrategy = 3;
    static constexpr int32_t kStatusFailed = 4;

    static constexpr double kNetInfoRefreshSeconds = 60;
    // 21600 seconds are 6 hours between two strategy queries.
    static constexpr double kStrategyRefreshSeconds = 21600;

    // A request names its handler by one of these keys, so the key must equal the one its factory
    // was registered under.
    static constexpr const char* kInitialQueryHandlerKey = "AnaInitialQueryHandlerKey";
    static constexpr const char* kMixDataUploadHandlerKey = "AnaMixDataUploadHanderKey";

    static Analytics& getDefualtAnalytics();
    // Stops the timers and drops the core (tests); the queues are the
    // caller's to drain first.
    static void destroyDefault();

    Analytics();
    ~Analytics();

    bool analyticsEnabled() const { return m_analyticsEnabled; }
    bool userEnableSpeedtrack() const { return m_userEnableSpeedtrack; }
    void setUserEnableSpeedtrack(bool on) { m_userEnableSpeedtrack = on; }
    bool userEnableEventUpload() const { return m_userEnableEventUpload; }
    void setUserEnableEventUpload(bool on) { m_userEnableEventUpload = on; }
    bool userEnableCrashLog() const { return m_userEnableCrashLog; }
    void setUserEnableCrashLog(bool on) { m_userEnableCrashLog = on; }
    bool enableBeforeServerStrategy() const { return m_enableBeforeServerStrategy; }
    void setEnableBeforeServerStrategy(bool on) { m_enableBeforeServerStrategy = on; }
    int32_t workType() const { return m_workType; }
    bool sdkMonitorEnabled() const { return m_sdkMonitorEnabled; }
    void setSdkMonitorEnabled(bool on) { m_sdkMonitorEnabled = on; }
    int32_t status() const { return m_status; }
    void setStatus(int32_t status) { m_status = status; }
    int64_t startTime() const { return m_startTime; }
    // Milliseconds, like startTime. It is 0 until the first strategy answer, and later answers
    // leave it alone.
    int64_t serverInitTime() const { return m_serverInitTime; }
    void setServerInitTime(int64_t ms) { m_serverInitTime = ms; }
    int64_t backGroundTime() const { return m_backGroundTime; }
    void setBackGroundTime(int64_t s) { m_backGroundTime = s; }
    int64_t resumeTime() const { return m_resumeTime; }
    void setResumeTime(int64_t s) { m_resumeTime = s; }

    // A copy of the strategy in force; changes go through updateStrategy so
    // that no reader sees a half-written text.
    LocalStrategy strategy() const;
    void updateStrategy(const std::function<void(LocalStrategy&)>& change);

    std::vector<std::shared_ptr<AnalyticsModule>> anaModules() const;
    void addModule(std::shared_ptr<AnalyticsModule> module);

    std::shared_ptr<AnaUploadConfirmer> uploadConfirmer() const;
    void setUploadConfirmer(std::shared_ptr<AnaUploadConfirmer> confirmer);

    bool enableAnlytics(int32_t workType, const std::string& uin, const std::string& gatewayIP);
    bool initLocalService();
    bool fetchLocalStrategy();
    void fetchServerStrategy();
    void doRefreshStrategy();
    void cleanAnalytics();
    void refreshNetInfo();
    // Gives the write-behind queue its main loop, operation queue, table cap
    // and the size checker as its persist listener.
    static void connectRecordQueue();

private:
    void startNetInfoRefresh();

    // Recursive because doRefreshStrategy calls cleanAnalytics while holding it. Guards the
    // strategy, the module list, the confirmer and, outside the destructor, the two timer ids.
    mutable std::recursive_mutex m_lock;
    // Atomics, so their getters never wait for m_lock; two values read one after the other may
    // stem from different moments.
    std::atomic<bool> m_analyticsEnabled{false};
    std::atomic<bool> m_userEnableSpeedtrack{false};
    std::atomic<bool> m_userEnableEventUpload{false};
    std::atomic<bool> m_userEnableCrashLog{false};
    LocalStrategy m_strategy;
    std::vector<std::shared_ptr<AnalyticsModule>> m_anaModules;
    std::shared_ptr<AnaUploadConfirmer> m_uploadConfirmer;
    // While true, the switches of the default or stored strategy count before the server has
    // answered.
    std::atomic<bool> m_enableBeforeServerStrategy{true};
    // -1 matches neither work type, so initLocalService without enableAnlytics ends in
    // kStatusFailed.
    std::atomic<int32_t> m_workType{-1};
    std::atomic<bool> m_sdkMonitorEnabled{true};
    std::atomic<int32_t> m_status{kStatusNotStarted};
    std::atomic<int64_t> m_startTime{0};
    std::atomic<int64_t> m_serverInitTime{0};
    std::atomic<int64_t> m_backGroundTime{0};
    std::atomic<int64_t> m_resumeTime{0};
    // 0 stands for no timer, here and in m_refreshTimer; the code tests for it before adding or
    // cancelling.
    SdkRunLoop::TimerId m_netInfoTimer = 0;
    SdkRunLoop::TimerId m_refreshTimer = 0;
};
