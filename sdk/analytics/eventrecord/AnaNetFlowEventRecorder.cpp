/*
 * Keeps running traffic totals for cellular and Wi-Fi and writes each as one event row that later
 * reports replace. A report first checks that the kind's row is still stored, then adds its bytes
 * to the sums and updates the row. The day allowance event skips the sums and goes straight to the
 * event handler. One mutex guards the shared instance, and another guards the sums and the enabled
 * flag.
 */
#include "AnaNetFlowEventRecorder.h"

#include "AnaModel.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "EventRecordHandler.h"
#include "SdkClock.h"

namespace {

std::mutex g_lock;
std::shared_ptr<AnaNetFlowEventRecorder> g_recorder;

} // namespace

std::shared_ptr<AnaNetFlowEventRecorder> AnaNetFlowEventRecorder::sharedInstance()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_recorder)
        g_recorder = std::make_shared<AnaNetFlowEventRecorder>();
    return g_recorder;
}

void AnaNetFlowEventRecorder::destroyShared()
{
    std::shared_ptr<AnaNetFlowEventRecorder> recorder;
    {
        // The pointer is moved out under the lock, while unhooking and the possible destruction
        // happen after it is released.
        std::lock_guard<std::mutex> guard(g_lock);
        recorder = std::move(g_recorder);
    }
    // Another recorder may have been hooked in since, and that one must stay.
    if (recorder && anaNetFlowEventRecorder() == recorder)
        setAnaNetFlowEventRecorder(nullptr);
}

bool AnaNetFlowEventRecorder::enable(bool on)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_enabled = on;
    }
    // shared_from_this needs an object already owned by a shared_ptr, as sharedInstance makes it;
    // on a bare object it throws std::bad_weak_ptr.
    setAnaNetFlowEventRecorder(on ? shared_from_this() : nullptr);
    return true;
}

bool AnaNetFlowEventRecorder::isEnabled() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_enabled;
}

bool AnaNetFlowEventRecorder::clean(bool isWiFi)
{
    std::lock_guard<std::mutex> guard(m_lock);
    runningOf(isWiFi) = Running();
    return true;
}

bool AnaNetFlowEventRecorder::checkNetFlowEvent(bool isWiFi)
{
    std::lock_guard<std::mutex> guard(m_lock);
    AnaError error;
    error.code = 0;
    AnaPersistObjectPtr row =
        AnaSqlitePersistHandler::getDefaultHandler().getObjectById(isWiFi ? kWiFiEventId : kCellularEventId, &error);
    // A failed lookup says nothing about the row, so the sums are kept. A false result therefore
    // does not prove that the row is gone.
    if (error.code != 0)
        return false;
    if (row)
        return true;
    runningOf(isWiFi) = Running();
    return false;
}

bool AnaNetFlowEventRecorder::recordingAllowed()
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    return analytics.analyticsEnabled() && analytics.userEnableEventUpload() && analytics.strategy().enableEventRecord;
}

void AnaNetFlowEventRecorder::onNetFlowHappened(const std::string&, const std::string&, bool isWiFi,
                                                int64_t upFlowBytes, int64_t downFlowBytes, double reqTime)
{
    // Runs before the permission check, so a row that was taken away resets the sums even while
    // recording is off. It must also stay ahead of the guard below, because it locks m_lock itself
    // and that mutex is not recursive.
    checkNetFlowEvent(isWiFi);
    if (!recordingAllowed())
        return;
    AnaModel& model = AnaModel::getDefualtAnaModel();
    double seconds = reqTime != 0 ? reqTime : SdkClock::SharedNow();
    if (model.gotServerTime())
        seconds += static_cast<double>(model.serverTimeDelta());

    std::lock_guard<std::mutex> guard(m_lock);
    // The sums are worked out on a copy and put back at the end, but the event pointer in the copy
    // still refers to the same record.
    Running next = runningOf(isWiFi);
    // Set by the first report after a reset and then kept. The cast drops the fraction before
    // scaling, so 1000.75 seconds becomes 1000000 ms.
    if (next.startTime == 0)
        next.startTime = static_cast<int64_t>(seconds) * 1000;
    next.upFlow += upFlowBytes;
    next.downFlow += downFlowBytes;
    next.count += 1;
    // The upstream sum travels in the parameters and the downstream sum as the record's own
    // amount; onDayNetFlowOverload does it the other way round.
    AnaEventParams params{{"upconsumed", next.upFlow}, {"timescounted", next.count}, {"starttime", next.startTime}};
    if (!next.event) {
        next.event = std::make_shared<NSEventRecord>();
        next.event->id = isWiFi ? kWiFiEventId : kCellularEventId;
    }
    EventRecordHandler::getDefaultHandler().createRecordObject(
        next.event.get(), isWiFi ? kWiFiEventName : kCellularEventName, true, 0, next.downFlow, params);
    next.event->params = params;
    // A store error leaves the sums as computed; the next report writes the
    // row again.
    AnaSqlitePersistHandler::getDefaultHandler().updateObject(next.event.get(), nullptr);
    runningOf(isWiFi) = std::move(next);
}

void AnaNetFlowEventRecorder::onDayNetFlowOverload(const std::string& day, int64_t counts, int64_t upFlow,
                                                   int64_t downFlow)
{
    if (!recordingAllowed())
        return;
    AnaEventParams params{{"day", day}, {"downConsumed", downFlow}, {"counts", counts}};
    EventRecordHandler::getDefaultHandler().recordUserEventAndUpload(kMaxDayFlowEventName, true, 0, upFlow, params);
}
