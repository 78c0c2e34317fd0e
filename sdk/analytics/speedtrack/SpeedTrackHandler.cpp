/*
 * Decides whether a speed-test run may start, performs it and keeps the daily run count.
 * speedTrackCheck loads the stored count on first use and compares it with the limit; doSpeedTest
 * counts the run, tests the targets through UrlSpeedTracker and queues stamped results for
 * storage. At the limit, a timer for the next midnight clears the count. Separate locks guard the
 * handler instance, the run, the count and the targets, so a long run does not block the others.
 */
#include "SpeedTrackHandler.h"

#include "AnaLocalCalendar.h"
#include "AnaLocalDataRecordInterface.h"
#include "AnaModel.h"
#include "AnaNetworkUtil.h"
#include "AnaUserDefaults.h"
#include "Analytics.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "UrlSpeedTracker.h"

#include <cmath>

namespace {

std::mutex g_lock;
std::unique_ptr<SpeedTrackHandler> g_handler;
// Tells the reset timers of a replaced handler apart from the current one.
uint64_t g_generation = 0;

std::string Today()
{
    return AnaLocalCalendar::DayText(SdkClock::SharedNow());
}

// Seconds since 1970 for a result's stamp, server-corrected when the server
// told its time.
double StampSeconds()
{
    AnaModel& model = AnaModel::getDefualtAnaModel();
    double seconds = SdkClock::SharedNow();
    if (model.gotServerTime())
        seconds += static_cast<double>(model.serverTimeDelta());
    // The delta is in seconds: a local time of 1000.5 with a delta of 30 gives 1030.5.
    return seconds;
}

// Fills in what both result types share. The tracker's srcIp survives when no gateway address is
// known, whereas apn is always overwritten.
template <typename Result>
void Stamp(Result& result, double seconds)
{
    AnaModel& model = AnaModel::getDefualtAnaModel();
    // The cast comes before the multiplication, so stamps are whole seconds in milliseconds:
    // 1700000000.9 becomes 1700000000000.
    result.testTime = static_cast<int64_t>(seconds) * 1000;
    result.time = result.testTime;
    if (!model.gatewayIP().empty())
        result.srcIp = model.gatewayIP();
    result.apn = AnaNetworkUtil::getAPN();
}

} // namespace

// The reference is valid only until resetDefault, so callers fetch the handler anew instead of
// keeping it.
SpeedTrackHandler& SpeedTrackHandler::getDefaultHandler()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_handler)
        g_handler = std::make_unique<SpeedTrackHandler>();
    return *g_handler;
}

void SpeedTrackHandler::resetDefault()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler.reset();
    // Timers armed earlier hold the old number and will do nothing when they fire.
    ++g_generation;
}

SpeedTrackHandler::SpeedTrackHandler() : m_dayStr(Today()) {}

// Has to run before doSpeedTest, because it loads the stored count. Without that, the first run
// would count on from the unloaded value and overwrite the stored one.
bool SpeedTrackHandler::speedTrackCheck()
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    if (!analytics.analyticsEnabled() || !analytics.userEnableSpeedtrack() || !analytics.strategy().enableSpeedTrack ||
        !AnaNetworkUtil::networkAvaliable())
        return false;
    std::shared_ptr<NSSpeedMonitorSource> source = speedsource();
    if (!source || (source->ipList.empty() && source->domainList.empty()))
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_countLock);
        if (!m_loadedSpeedData) {
            loadSpeedCountData();
            m_loadedSpeedData = true;
        }
        return m_maxDaySpeedTrackCount == kNoLimit || m_daySpeedTrackcount < m_maxDaySpeedTrackCount;
    }
}

// Does not check the daily limit itself; that is left to speedTrackCheck.
void SpeedTrackHandler::doSpeedTest()
{
    std::lock_guard<std::mutex> run(m_runLock);
    // The run keeps its own targets: a server response may replace them.
    std::shared_ptr<NSSpeedMonitorSource> source = speedsource();
    if (!source || !AnaNetworkUtil::networkAvaliable())
        return;
    // The run is counted and saved before any test, so a run that fails later still uses up one of
    // the day's runs.
    std::unique_lock<std::recursive_mutex> counting(m_countLock);
    if (m_maxDaySpeedTrackCount != kNoLimit) {
        const std::string today = Today();
        if (m_dayStr == today) {
            ++m_daySpeedTrackcount;
        } else {
            m_dayStr = today;
            m_daySpeedTrackcount = 1;
        }
        persistSpeedCountData();
        // With a limit of 3, the third run brings the count to 3 and arms the timer.
        // speedTrackCheck looks at the count and not at the day, so without the timer it would go
        // on refusing after midnight.
        if (m_daySpeedTrackcount >= m_maxDaySpeedTrackCount)
            armResetTimerOnMain();
    }
    // Released before the network tests, so the count stays readable while they run.
    counting.unlock();

    UrlSpeedTracker& tracker = UrlSpeedTracker::sharedInstance();
    AnaLocalDataRecordInterface& queue = AnaLocalDataRecordInterface::sharedInstance();
    int tests = 0;
    for (const NSIPSource& target : source->ipList) {
        // The cap is shared by both lists, and targets that give no result use it up too. If it
        // were 2, two IP targets would leave no URL target tested.
        if (tests++ >= kMaxTestsPerRun)
            return;
        // Taken before the test, so the stamp marks its start and not its end.
        const double seconds = StampSeconds();
        if (std::shared_ptr<NSIPMonitor> result = tracker.testIPConnection(&target, nullptr)) {
            Stamp(*result, seconds);
            queue.saveObject(result);
        }
    }
    for (const NSDomainSource& target : source->domainList) {
        if (tests++ >= kMaxTestsPerRun)
            return;
        const double seconds = StampSeconds();
        if (std::shared_ptr<NSDomainMonitor> result = tracker.testDomainConnection(&target, nullptr)) {
            Stamp(*result, seconds);
            result->dnsServerIp = AnaNetworkUtil::getDNSServerIP();
            queue.saveObject(result);
        }
    }
}

void SpeedTrackHandler::loadSpeedCountData()
{
    std::lock_guard<std::recursive_mutex> guard(m_countLock);
    m_dayStr = Today();
    std::optional<std::string> stored = AnaUserDefaults::getString(kCountDayKey);
    if (!stored)
        return;
    // A count from another day is worthless today, so both keys are removed together.
    if (*stored != m_dayStr) {
        AnaUserDefaults::Edit edit;
        edit.removed = {kCountDayKey, kCountDayVal};
        AnaUserDefaults::apply(edit);
        return;
    }
    // A damaged count (negative, not finite, huge) reads as 0.
    std::optional<double> count = AnaUserDefaults::getDouble(kCountDayVal);
    // The upper bound keeps the cast within the range of int: 3.0 gives 3, while a missing value
    // or 1e9 gives 0.
    m_daySpeedTrackcount = count && std::isfinite(*count) && *count >= 0 && *count < 1e9 ? static_cast<int>(*count) : 0;
    // A timer does not outlive the process, so a limit already reached today needs a new one after
    // loading.
    if (m_maxDaySpeedTrackCount != kNoLimit && m_daySpeedTrackcount >= m_maxDaySpeedTrackCount)
        armResetTimerOnMain();
}

void SpeedTrackHandler::persistSpeedCountData()
{
    std::lock_guard<std::recursive_mutex> guard(m_countLock);
    AnaUserDefaults::Edit edit;
    if (!m_dayStr.empty()) {
        edit.texts[kCountDayKey] = m_dayStr;
        // A zero count is stored as a missing value, which loadSpeedCountData reads as 0.
        if (m_daySpeedTrackcount > 0)
            edit.numbers[kCountDayVal] = m_daySpeedTrackcount;
        else
            edit.removed.push_back(kCountDayVal);
    }
    AnaUserDefaults::apply(edit);
}

void SpeedTrackHandler::armResetTimerOnMain()
{
    const double seconds = AnaLocalCalendar::SecondsToNextMidnight(SdkClock::SharedNow());
    // Looks the handler up again when the task runs, since this object may have been replaced by
    // then.
    SdkRunLoop::Main().Post([seconds] { getDefaultHandler().initResetDaySpeedTrackTimer(seconds); });
}

void SpeedTrackHandler::initResetDaySpeedTrackTimer(double seconds)
{
    SdkRunLoop* loop = SdkRunLoop::Current();
    if (!loop)
        loop = &SdkRunLoop::Main();
    uint64_t generation;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        generation = g_generation;
    }
    loop->AddTimer(seconds, false, [generation] {
        {
            // The guard ends before getDefaultHandler is called, which takes g_lock itself; g_lock
            // is not recursive, so holding it would deadlock.
            std::lock_guard<std::mutex> guard(g_lock);
            if (generation != g_generation)
                return;
        }
        getDefaultHandler().resetDaySpeedTrackSwitch();
    });
}

// The day text is left alone: the next counted run sees a new day and starts again at 1.
void SpeedTrackHandler::resetDaySpeedTrackSwitch()
{
    std::lock_guard<std::recursive_mutex> guard(m_countLock);
    m_daySpeedTrackcount = 0;
}

std::shared_ptr<NSSpeedMonitorSource> SpeedTrackHandler::speedsource() const
{
    std::lock_guard<std::mutex> guard(m_sourceLock);
    return m_speedsource;
}

// Swaps the pointer only. A run in progress holds the old object, so new targets must arrive as a
// new object and not as changes to the current one.
void SpeedTrackHandler::setSpeedsource(std::shared_ptr<NSSpeedMonitorSource> source)
{
    std::lock_guard<std::mutex> guard(m_sourceLock);
    m_speedsource = std::move(source);
}

int SpeedTrackHandler::maxDaySpeedTrackCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_countLock);
    return m_maxDaySpeedTrackCount;
}

void SpeedTrackHandler::setMaxDaySpeedTrackCount(int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_countLock);
    m_maxDaySpeedTrackCount = count;
}

int SpeedTrackHandler::daySpeedTrackcount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_countLock);
    return m_daySpeedTrackcount;
}
