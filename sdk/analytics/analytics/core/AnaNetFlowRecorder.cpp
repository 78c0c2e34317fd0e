/*
 * Counts network traffic per local day and month, separately for cellular and Wi-Fi, and keeps the
 * counters in the user defaults. Each reported transfer updates both periods, is persisted at once
 * and is passed to the event delegate. When the day's cellular upload exceeds the allowance, one
 * overload event is sent and a timer is armed for the next midnight. m_lock guards the counters,
 * m_overloadLock the overload decision, and a file-wide lock the shared recorder and delegate.
 */
#include "AnaNetFlowRecorder.h"

#include "AnaLocalCalendar.h"
#include "AnaUserDefaults.h"
#include "SdkClock.h"

#include <cmath>
#include <vector>

namespace {

std::mutex g_netFlowLock;
std::shared_ptr<AnaNetFlowRecorder> g_recorder;
std::shared_ptr<AnaNetFlowEventDelegate> g_eventRecorder;

// The user-default keys of one period: its text, then bytes sent, bytes
// received and reports, cellular and Wi-Fi.
struct PeriodKeys
{
    const char* text;
    const char* cellular[3];
    const char* wifi[3];
};

const PeriodKeys kDayKeys = {"AnaNetFlowDayKey",
                             {"AnaNetFlowDayVal", "AnaDownNetFlowDayVal", "AnaNetFlowDayCountVal"},
                             {"AnaNetFlowDayWiFiVal", "AnaDownNetFlowDayWiFiVal", "AnaNetFlowDayCountWiFiVal"}};
const PeriodKeys kMonthKeys = {"AnaNetFlowMonthKey",
                               {"AnaNetFlowMonthVal", "AnaDownNetFlowMonthVal", "AnaNetFlowMonthCountVal"},
                               {"AnaNetFlowMonthWiFiVal", "AnaDownNetFlowMonthWiFiVal", "AnaNetFlowMonthCountWiFiVal"}};

using Tally = AnaNetFlowRecorder::Tally;
using Period = AnaNetFlowRecorder::Period;

// The order matches the key arrays in PeriodKeys: index 0 is sent, 1 received, 2 reports. Changing
// one side alone would store counters under each other's keys.
int64_t Tally::*const kFields[3] = {&Tally::up, &Tally::down, &Tally::count};

// Calls visit(key, counter) for the six counters of a period.
template <typename P, typename Visit>
void ForEachCounter(P& period, const PeriodKeys& keys, Visit visit)
{
    for (int i = 0; i < 3; ++i) {
        visit(keys.cellular[i], period.cellular.*kFields[i]);
        visit(keys.wifi[i], period.wifi.*kFields[i]);
    }
}

std::vector<std::string> AllKeys(const PeriodKeys& keys)
{
    std::vector<std::string> all{keys.text};
    // A throwaway period, needed only because ForEachCounter visits keys and counters together.
    Period unused;
    ForEachCounter(unused, keys, [&](const char* key, int64_t&) { all.push_back(key); });
    return all;
}

// A stored counter is a double; a damaged one (negative, not finite, out of
// range) reads as 0.
int64_t StoredCount(const char* key)
{
    std::optional<double> value = AnaUserDefaults::getDouble(key);
    // The upper bound lies below the int64_t maximum of about 9.22e18, so the cast stays in range.
    if (!value || !std::isfinite(*value) || *value < 0 || *value >= 9.0e18)
        return 0;
    return static_cast<int64_t>(*value);
}

void Count(Period& period, const std::string& now, bool isWiFi, int64_t up, int64_t down)
{
    // A new period starts every counter of both kinds from 0.
    if (period.text != now) {
        period = Period();
        period.text = now;
    }
    Tally& tally = isWiFi ? period.wifi : period.cellular;
    tally.up += up;
    tally.down += down;
    tally.count += 1;
}

// Zero counters are removed rather than left out, so a new period never
// inherits the stored value of the one before.
void Persist(AnaUserDefaults::Edit& edit, const Period& period, const PeriodKeys& keys)
{
    // A period without a text cannot be matched on loading, so nothing is written for it.
    if (period.text.empty())
        return;
    edit.texts[keys.text] = period.text;
    ForEachCounter(period, keys, [&](const char* key, const int64_t& value) {
        if (value > 0)
            edit.numbers[key] = static_cast<double>(value);
        else
            edit.removed.push_back(key);
    });
}

void Load(Period& period, const PeriodKeys& keys, const std::string& now)
{
    period.text = now;
    std::optional<std::string> stored = AnaUserDefaults::getString(keys.text);
    if (!stored)
        return;
    // Stored counters replace those in memory only when they belong to the current period.
    // Counters of another period are removed from the store, and with nothing stored the ones in
    // memory stay as they are.
    if (*stored == now) {
        ForEachCounter(period, keys, [](const char* key, int64_t& value) { value = StoredCount(key); });
        return;
    }
    AnaUserDefaults::Edit edit;
    edit.removed = AllKeys(keys);
    AnaUserDefaults::apply(edit);
}

int64_t NonNegative(long bytes)
{
    return bytes > 0 ? static_cast<int64_t>(bytes) : 0;
}

} // namespace

std::shared_ptr<AnaNetFlowEventDelegate> anaNetFlowEventRecorder()
{
    std::lock_guard<std::mutex> guard(g_netFlowLock);
    return g_eventRecorder;
}

void setAnaNetFlowEventRecorder(std::shared_ptr<AnaNetFlowEventDelegate> recorder)
{
    std::lock_guard<std::mutex> guard(g_netFlowLock);
    g_eventRecorder = std::move(recorder);
}

std::shared_ptr<AnaNetFlowRecorder> AnaNetFlowRecorder::sharedInstance()
{
    std::lock_guard<std::mutex> guard(g_netFlowLock);
    if (!g_recorder)
        g_recorder = std::make_shared<AnaNetFlowRecorder>();
    return g_recorder;
}

void AnaNetFlowRecorder::destroyShared()
{
    // Declared outside the block so that, if this is the last reference, the recorder is destroyed
    // after the lock is released.
    std::shared_ptr<AnaNetFlowRecorder> recorder;
    {
        std::lock_guard<std::mutex> guard(g_netFlowLock);
        recorder = std::move(g_recorder);
    }
    // The monitor is cleared only if it is still this recorder; one installed by someone else
    // stays.
    if (recorder && anaNetFlowMonitor() == recorder)
        setAnaNetFlowMonitor(nullptr);
}

AnaNetFlowRecorder::AnaNetFlowRecorder()
{
    const double now = SdkClock::SharedNow();
    m_day.text = AnaLocalCalendar::DayText(now);
    m_month.text = AnaLocalCalendar::MonthText(now);
}

// Installs or removes this object as the process's flow monitor. It needs an owning shared_ptr,
// because shared_from_this requires one.
bool AnaNetFlowRecorder::enable(bool on)
{
    m_enabled = on;
    setAnaNetFlowMonitor(on ? shared_from_this() : nullptr);
    return true;
}

// Has to run before the first persist: zero counters in memory would otherwise remove the stored
// ones of the same period.
bool AnaNetFlowRecorder::loadData()
{
    bool overAllowance;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const double now = SdkClock::SharedNow();
        Load(m_day, kDayKeys, AnaLocalCalendar::DayText(now));
        Load(m_month, kMonthKeys, AnaLocalCalendar::MonthText(now));
        overAllowance = m_day.cellular.up > m_maxDayFlow;
    }
    // The day was already over its allowance when it was stored, so the flag is set without an
    // event, and the timer is armed to end it at midnight.
    if (overAllowance) {
        m_dayFlowRetained = true;
        armResetTimerOnMain();
    }
    return true;
}

bool AnaNetFlowRecorder::persistData()
{
    std::lock_guard<std::mutex> guard(m_lock);
    persistLocked();
    return true;
}

void AnaNetFlowRecorder::persistLocked()
{
    AnaUserDefaults::Edit edit;
    Persist(edit, m_day, kDayKeys);
    Persist(edit, m_month, kMonthKeys);
    AnaUserDefaults::apply(edit);
}

// Zeroes the counters in memory and keeps the period texts. The store is unchanged until the next
// persist, which then removes the keys.
bool AnaNetFlowRecorder::clean()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_day.cellular = m_day.wifi = Tally();
    m_month.cellular = m_month.wifi = Tally();
    return true;
}

// The opposite of clean: it empties the store but not the memory, so the next persist writes the
// current counters back.
bool AnaNetFlowRecorder::cleanPersistData()
{
    std::lock_guard<std::mutex> guard(m_lock);
    AnaUserDefaults::Edit edit;
    edit.removed = AllKeys(kDayKeys);
    for (const std::string& key : AllKeys(kMonthKeys))
        edit.removed.push_back(key);
    AnaUserDefaults::apply(edit);
    return true;
}

void AnaNetFlowRecorder::onNetFlowHappened(const std::string& url, const std::string& status, long, bool isWiFi,
                                           long upFlowBytes, long downFlowBytes, double reqTime)
{
    // Negative sizes count as 0 bytes, though the transfer still counts as a report.
    const int64_t up = NonNegative(upFlowBytes);
    const int64_t down = NonNegative(downFlowBytes);
    Period today;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_enabled)
            return;
        const double now = SdkClock::SharedNow();
        Count(m_day, AnaLocalCalendar::DayText(now), isWiFi, up, down);
        Count(m_month, AnaLocalCalendar::MonthText(now), isWiFi, up, down);
        persistLocked();
        // The copy lets the code below judge and report the totals of this very transfer without
        // holding m_lock, so a delegate can call day() or month().
        today = m_day;
    }
    std::shared_ptr<AnaNetFlowEventDelegate> events = anaNetFlowEventRecorder();
    if (!events)
        return;
    events->onNetFlowHappened(url, status, isWiFi, up, down, reqTime);
    if (isWiFi)
        return;
    // Held over the test, the event and the flag, so that two threads crossing the allowance
    // together send one event. The delegate must not report cellular traffic from inside the
    // overload event, as that would take this lock again.
    std::lock_guard<std::mutex> guard(m_overloadLock);
    // Only cellular upload is measured, and reaching the allowance exactly is not yet over it.
    if (today.cellular.up > m_maxDayFlow && !m_dayFlowRetained) {
        // The event goes first: once the flag is set it would be refused.
        events->onDayNetFlowOverload(today.text, today.cellular.count, today.cellular.up, today.cellular.down);
        m_dayFlowRetained = true;
        armResetTimerOnMain();
    }
}

void AnaNetFlowRecorder::onDayNetFlowOverload(long counts, long upFlow, long downFlow)
{
    if (auto events = anaNetFlowEventRecorder())
        events->onDayNetFlowOverload(day().text, counts, upFlow, downFlow);
}

void AnaNetFlowRecorder::armResetTimerOnMain()
{
    const double seconds = AnaLocalCalendar::SecondsToNextMidnight(SdkClock::SharedNow());
    // The posted task holds no ownership, so a recorder destroyed before it runs is simply
    // skipped.
    std::weak_ptr<AnaNetFlowRecorder> weak = weak_from_this();
    SdkRunLoop::Main().Post([weak, seconds] {
        if (auto self = weak.lock())
            self->initResetDayFlowTimer(seconds);
    });
}

void AnaNetFlowRecorder::initResetDayFlowTimer(double seconds)
{
    // Uses the calling thread's loop when it has one, otherwise the main loop.
    SdkRunLoop* loop = SdkRunLoop::Current();
    if (!loop)
        loop = &SdkRunLoop::Main();
    std::weak_ptr<AnaNetFlowRecorder> weak = weak_from_this();
    loop->AddTimer(seconds, false, [weak] {
        if (auto self = weak.lock())
            self->resetDayFlowSwitch();
    });
}

AnaNetFlowRecorder::Period AnaNetFlowRecorder::day() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_day;
}

AnaNetFlowRecorder::Period AnaNetFlowRecorder::month() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_month;
}

// Cellular upload only, without Wi-Fi or received bytes. Reading does not start a new period:
// after midnight the old day's value remains until the next counted transfer or load.
int64_t AnaNetFlowRecorder::toDayFlow() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_day.cellular.up;
}

// Covers the current month's cellular upload, not a lifetime total.
int64_t AnaNetFlowRecorder::totalFlow() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_month.cellular.up;
}
