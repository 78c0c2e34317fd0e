#pragma once

#include "NSSpeedMonitorSource.h"

#include <memory>
#include <mutex>
#include <string>

// The speed module's scheduler: keeps the current targets, decides whether
// a run may start, limits the runs per local day and runs the tests one
// after another, handing the stamped results to the write-behind queue.
class SpeedTrackHandler
{
public:
    static constexpr int kNoLimit = -1;
    static constexpr int kMaxTestsPerRun = 100;
    static constexpr const char* kCountDayKey = "AnaSpeedTrackCountDayKey";
    static constexpr const char* kCountDayVal = "AnaSpeedTrackCountDayVal";

    static SpeedTrackHandler& getDefaultHandler();
    // A new handler in place of the old one (tests; no run may be going).
    static void resetDefault();

    SpeedTrackHandler();

    // Whether a run may start now: SDK, user and strategy switches on, the
    // network up, targets present and the day's limit not reached.
    bool speedTrackCheck();
    // One run, under the run lock. The day count has a lock of its own, so
    // that the main thread's midnight reset never waits for a run's tests.
    void doSpeedTest();
    void loadSpeedCountData();
    void persistSpeedCountData();
    // Arms a one-shot timer on the calling thread's loop (the main loop
    // when none) that restarts the day's count.
    void initResetDaySpeedTrackTimer(double seconds);
    void resetDaySpeedTrackSwitch();

    std::shared_ptr<NSSpeedMonitorSource> speedsource() const;
    void setSpeedsource(std::shared_ptr<NSSpeedMonitorSource> source);
    int maxDaySpeedTrackCount() const;
    void setMaxDaySpeedTrackCount(int count);
    int daySpeedTrackcount() const;

private:
    void armResetTimerOnMain();

    std::mutex m_runLock;
    mutable std::recursive_mutex m_countLock;
    mutable std::mutex m_sourceLock;
    std::shared_ptr<NSSpeedMonitorSource> m_speedsource;
    int m_maxDaySpeedTrackCount = kNoLimit;
    int m_daySpeedTrackcount = 0;
    std::string m_dayStr;
    bool m_loadedSpeedData = false;
};
