/*
 * Gathers real-time events in one list that the plain and the merging handler share, and tells a
 * listener when the list is due. saveObject lists an event and either starts the timer or, once
 * the count is reached, fires at once. The listener then calls getUploadPkg, which empties the
 * list and builds the request. One recursive lock guards the shared state, and fireSchedule calls
 * the listener without taking that lock, since the uploader holds its own lock when it asks for
 * the list.
 */
#include "AnaRealTimeEventHandler.h"

#include "AnaLocalDataRecordInterface.h"
#include "AnaModel.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "EventRecordHandler.h"
#include "NSEventRecordPackage.h"
#include "SdkRunLoop.h"

namespace {

struct SharedState
{
    std::vector<std::shared_ptr<NSEventRecord>> list;
    SdkRunLoop::TimerId timer = 0;
    // True from the moment a timer is asked for, which can be before it exists, until the list is
    // taken.
    bool scheduled = false;
    std::shared_ptr<AnaUplaodNotifier> listener;
};

SharedState& Shared()
{
    static SharedState state;
    return state;
}

// The caller holds the shared lock, since this reads and clears the shared timer id.
void DropTimer(SharedState& s)
{
    if (s.timer)
        SdkRunLoop::Main().CancelTimer(s.timer);
    s.timer = 0;
}

void SaveToStore(const std::vector<std::shared_ptr<NSEventRecord>>& events)
{
    if (events.empty())
        return;
    AnaObjectList objects(events.begin(), events.end());
    AnaSqlitePersistHandler::getDefaultHandler().saveObjects(objects, nullptr);
}

} // namespace

std::recursive_mutex& AnaRealTimeEventHandler::sharedLock()
{
    static std::recursive_mutex lock;
    return lock;
}

AnaRealTimeEventHandler& AnaRealTimeEventHandler::sharedInstance()
{
    static AnaRealTimeEventHandler handler;
    return handler;
}

void AnaRealTimeEventHandler::resetShared()
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    SharedState& s = Shared();
    DropTimer(s);
    s.list.clear();
    s.scheduled = false;
    s.listener.reset();
    sharedInstance().m_realEventDuration = kDefaultDurationMinutes;
    sharedInstance().m_realEventMaxCount = kDefaultMaxCount;
    // The list is shared but the limits belong to each handler, so both need their defaults back.
    AnaRealTimeMergeEventHandler::sharedInstance().m_realEventDuration = kDefaultDurationMinutes;
    AnaRealTimeMergeEventHandler::sharedInstance().m_realEventMaxCount = kDefaultMaxCount;
}

void AnaRealTimeEventHandler::setMaxSizeDataListener(std::shared_ptr<AnaUplaodNotifier> listener)
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    Shared().listener = std::move(listener);
}

void AnaRealTimeEventHandler::saveObject(const std::shared_ptr<NSEventRecord>& event)
{
    if (event && listEvent(event))
        fireSchedule();
}

bool AnaRealTimeEventHandler::listEvent(const std::shared_ptr<NSEventRecord>& event)
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    SharedState& s = Shared();
    s.list.push_back(event);
    // Reaching the count sends at once, timer or not: a count of 1 or less
    // would otherwise never start one and the events would wait for good.
    if (static_cast<int>(s.list.size()) >= m_realEventMaxCount)
        return true;
    if (s.scheduled)
        return false;
    // Set before the post, so events that arrive before initTimer runs do not post it again.
    s.scheduled = true;
    if (SdkRunLoop::Current() == &SdkRunLoop::Main())
        initTimer();
    else
        SdkRunLoop::Main().Post([this] { initTimer(); });
    return false;
}

void AnaRealTimeEventHandler::initTimer()
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    SharedState& s = Shared();
    // The list may have gone out before this posted call ran.
    if (s.timer || !s.scheduled)
        return;
    // Minutes become seconds here, so the default of 1 gives 60. The duration is that of the
    // handler whose event started the timer, even if the other one adds events later.
    s.timer = SdkRunLoop::Main().AddTimer(m_realEventDuration * 60.0, false, [this] { fireSchedule(); });
}

void AnaRealTimeEventHandler::fireSchedule()
{
    std::shared_ptr<AnaUplaodNotifier> listener;
    {
        std::lock_guard<std::recursive_mutex> guard(sharedLock());
        SharedState& s = Shared();
        DropTimer(s);
        // Copied under the lock so the listener stays alive during the call even if
        // setMaxSizeDataListener replaces it meanwhile.
        listener = s.listener;
    }
    if (listener)
        listener->reachMaxsize();
}

std::shared_ptr<NSRequestPackage> AnaRealTimeEventHandler::getUploadPkg(int byteBudget)
{
    std::vector<std::shared_ptr<NSEventRecord>> events;
    {
        std::lock_guard<std::recursive_mutex> guard(sharedLock());
        SharedState& s = Shared();
        events.swap(s.list);
        // With the list empty and this cleared, the next event can start a fresh timer.
        s.scheduled = false;
        DropTimer(s);
    }
    if (events.empty())
        return nullptr;
    std::vector<std::shared_ptr<NSEventRecord>> sent;
    std::vector<std::shared_ptr<NSEventRecord>> overflow;
    int64_t total = 0;
    for (auto& event : events) {
        total += event->encLength;
        // A budget below 1 means no limit. Otherwise the running total must stay under the budget,
        // and once one event overflows the later ones follow. With 30720 and lengths of 20000,
        // 15000 and 500 the totals are 20000, 35000 and 35500, so the first is sent and the other
        // two are stored.
        if (byteBudget < 1 || (total < byteBudget && overflow.empty()))
            sent.push_back(event);
        else
            overflow.push_back(event);
    }
    SaveToStore(overflow);
    // Happens when the first event alone reaches the budget; by now it is in the store, so null
    // does not mean that nothing was listed.
    if (sent.empty())
        return nullptr;
    auto body = std::make_shared<NSEventRecordPackage>();
    body->list = sent;
    AnaModel& model = AnaModel::getDefualtAnaModel();
    auto package = NSRequestPackage::initWithData(model.appId(), model.appVersion(), model.sdkId(), model.sdkVersion(),
                                                  kAnaCmdRealTimeEvents, body);
    if (!model.hardwareOs().empty())
        package->hardwareOs = model.hardwareOs();
    if (!model.qua().empty())
        package->qua = model.qua();
    if (!model.appVerbuild().empty())
        package->appVerBuild = model.appVerbuild();
    return package;
}

void AnaRealTimeEventHandler::reachMaxsize()
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    // No limit is passed, so the whole list moves to the write-behind queue. The lock is taken
    // again inside getUploadPkg, which works because it is recursive.
    saveObjectsToLocalDB(getUploadPkg(-1));
}

void AnaRealTimeEventHandler::flushObjectsToDB()
{
    std::vector<std::shared_ptr<NSEventRecord>> events;
    {
        std::lock_guard<std::recursive_mutex> guard(sharedLock());
        SharedState& s = Shared();
        events.swap(s.list);
        s.scheduled = false;
        DropTimer(s);
    }
    // Goes directly to the store, unlike reachMaxsize, and after the lock is released so that
    // other threads can go on listing events.
    SaveToStore(events);
}

void AnaRealTimeEventHandler::saveObjectsToLocalDB(const std::shared_ptr<NSRequestPackage>& package)
{
    // Null is expected here: reachMaxsize passes on the result of getUploadPkg, which is null for
    // an empty list.
    if (!package)
        return;
    auto body = std::dynamic_pointer_cast<NSEventRecordPackage>(package->sBuffer);
    if (!body)
        return;
    std::vector<AnaPersistObjectPtr> records(body->list.begin(), body->list.end());
    AnaLocalDataRecordInterface::sharedInstance().saveObjects(records);
}

// Returns the listed object itself, so a merge into it changes what will be sent. A caller that
// acts on the result should hold the shared lock across both steps, as the merging handler does.
std::shared_ptr<NSEventRecord> AnaRealTimeEventHandler::findObjectByName(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    for (auto& event : Shared().list) {
        if (event->eventName == name)
            return event;
    }
    return nullptr;
}

size_t AnaRealTimeEventHandler::listedCount() const
{
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    return Shared().list.size();
}

AnaRealTimeMergeEventHandler& AnaRealTimeMergeEventHandler::sharedInstance()
{
    static AnaRealTimeMergeEventHandler handler;
    return handler;
}

void AnaRealTimeMergeEventHandler::saveObject(const std::shared_ptr<NSEventRecord>& event)
{
    if (!event)
        return;
    bool full = false;
    {
        // Search and insert share one lock so that two threads cannot list the same name twice.
        std::lock_guard<std::recursive_mutex> guard(sharedLock());
        if (auto listed = findObjectByName(event->eventName)) {
            EventRecordHandler::mergeEvent(listed.get(), event.get());
            // A merge adds no list entry, so it cannot reach the count, and a timer was already
            // asked for when the first event was listed.
            return;
        }
        EventRecordHandler::initMergeEvent(event.get());
        full = listEvent(event);
    }
    if (full)
        fireSchedule();
}
