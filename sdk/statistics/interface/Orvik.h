#pragma once

#include "OrvikConfig.h"
#include "OrvikDataConfigHolder.h"
#include "OrvikEvent.h"
#include "OrvikEventSource.h"
#include "SdkOperationQueue.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

// What the SDK cannot read for itself on this system, given by the host
// (the platform layer) before the SDK starts: they fill the environment
// record and the user row, and the device id stands where the phone's
// network card address stood ("mc").
struct OrvikHostFacts
{
    std::string deviceId;   // kept across installations
    std::string appVersion; // the bundle's version
    std::string language;   // the first preferred language, as a tag ("en-US")
    int screenWidth = 0;    // pixels; 0 when there is no screen
    int screenHeight = 0;
};

// The statistics SDK's public face: sessions, the per-session report cap and
// the report task that applies the report strategy to each event (1 send at
// once, 2 batches, 3 at the next start, 4 on Wi-Fi, 5 periodically, 6 store
// only, 7 Wi-Fi or nothing). Report tasks run on the serial
// "VarnholtAnalysis" queue; everything else on the caller's (main) thread.
class Orvik
{
public:
    static constexpr const char* kSdkVersion = "1.0.0";
    static constexpr const char* kSentTimeKey = "ORVIK_SDK_DATA_SENT_TS";
    // The error events' "ea": an error text, an exception or crash report.
    static constexpr uint32_t kErrorAttrText = 0;
    static constexpr uint32_t kErrorAttrException = 1;

    static Orvik& getInstance();
    // Whether anything has made the instance yet (without making it).
    static bool isStarted();
    // Waits for the queued work and forgets the instance and the session
    // state (tests build and tear down the SDK several times).
    static void destroyInstance();

    // Read when the instance is made; later calls change nothing of a
    // running SDK.
    static void setHostFacts(const OrvikHostFacts& facts);
    // The environment record of these facts and of what the SDK reads from
    // the system (name, release and machine, time zone).
    static Env MakeEnv(const OrvikHostFacts& facts);

    static void startWithAppkey(const std::string& appkey);
    static bool startWithAppkey(const std::string& appkey, const std::string& checkedSdkVersion);
    static void commitCachedStats(int32_t count);
    static void trackPageViewBegin(const std::string& page);
    static void trackPageViewEnd(const std::string& page);
    static void trackError(const std::string& error);
    // An error event of attribute 1: the exception's type and text, then the
    // stack where it was caught. A null exception is refused.
    static void trackException(const std::exception_ptr& exception);
    static void trackCustomEvent(const std::string& eventId, const std::optional<nlohmann::json>& args);
    static void trackCustomKeyValueEvent(const std::string& eventId, const std::optional<nlohmann::json>& props);
    // Timed custom events: the end reports one custom event whose duration
    // is the whole seconds since the begin with the same event id and
    // arguments (or properties), at least 1.
    static void trackCustomEventBegin(const std::string& eventId, const std::optional<nlohmann::json>& args);
    static void trackCustomEventEnd(const std::string& eventId, const std::optional<nlohmann::json>& args);
    static void trackCustomKeyValueEventBegin(const std::string& eventId, const std::optional<nlohmann::json>& props);
    static void trackCustomKeyValueEventEnd(const std::string& eventId, const std::optional<nlohmann::json>& props);
    static void startNewSession();
    static void stopSession();
    static void reportMivo(const std::string& mivo);
    static void reportAppMonitorStat(const std::shared_ptr<OrvikAppMonitorStat>& stat);

    ~Orvik();

    uint32_t getSessionID(bool checkIdle);
    uint32_t generateSessionID();
    // `appkey`: the reporter the addition event is made for, when it is not
    // the host (see OrvikClient).
    void tryReportAdditionInfo(bool force, const std::optional<std::string>& appkey = std::nullopt);
    void reportEvent(std::shared_ptr<OrvikEvent> event);
    void waitUntilIdle();

    void onWillApplicationResignActive();
    void onWillApplicationEnterBackground();
    void onDidApplicationBecomeActive();
    void onWillApplicationEnterForeground();
    void onWillApplicationWillTerminate();

    OrvikDataConfigHolder& configHolder() { return *m_holder; }
    // The strategy-5 time stamp as last written (0 when absent).
    static uint32_t storedSentTime();

private:
    friend class OrvikClient;

    Orvik();

    // The class operations of the same names for a reporter other than the
    // host, whose app key its events carry.
    static void trackCustomEventAs(const std::optional<std::string>& appkey, const std::string& eventId,
                                   const std::optional<nlohmann::json>& args);
    static void reportMivoAs(const std::optional<std::string>& appkey, const std::string& mivo);

    static uint32_t Now();
    static std::string describeException(const std::exception_ptr& exception);
    // Reports the crash report an earlier run left as an error event, then
    // purges it.
    void handleCrashReport();
    void reportTask(const std::shared_ptr<OrvikEvent>& event);
    void sendAtOnce(const std::shared_ptr<OrvikEvent>& event);
    void periodicCheck();
    void trackDirectPageViewBegin(const std::string& page);
    void trackDirectPageViewEnd(const std::string& page);
    // Keys of the timing table. Each value is written whole as JSON, so
    // that ("a", ["bc"]) and ("a", ["b", "c"]) are different events.
    static std::string getCustomeEventKey(const std::string& eventId, const std::optional<nlohmann::json>& args);
    static std::string getCustomeKeyValueEventKey(const std::string& eventId,
                                                  const std::optional<nlohmann::json>& props);
    void beginTimedEvent(const std::string& key, const std::string& eventId);
    // The event with its duration, its entry removed; null when none is open.
    std::shared_ptr<OrvikCustomEvent> endTimedEvent(const std::string& key, const std::string& eventId);

    std::shared_ptr<OrvikDataConfigHolder> m_holder;
    std::shared_ptr<const OrvikEventSource> m_source;
    std::optional<std::string> m_currentPage;
    std::optional<std::string> m_lastPage;
    std::map<std::string, uint32_t> m_pageTimings;
    // Open timed custom events: key to start time (seconds since 1970).
    std::map<std::string, uint32_t> m_eventTimings;

    // Session state: caller's thread only.
    uint32_t m_sessionId = 0;
    uint32_t m_lastActiveTime = 0;
    uint32_t m_nextDayStart = 0;
    uint32_t m_sessionReportCount = 0;
    bool m_additionSent = false;
    // Session ids come from a generator of our own, seeded once, so that
    // ids never repeat when two sessions start in the same second and the
    // process's random() stream is left alone.
    std::mt19937 m_ids;

    // Last member: its destructor waits for the running task.
    SdkOperationQueue m_queue{1};
};
