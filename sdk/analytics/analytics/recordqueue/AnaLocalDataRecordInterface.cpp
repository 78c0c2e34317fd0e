/*
 * Moves records from callers to the SQLite store in batches. saveObject queues a record and asks
 * for a flush timer if none is set; a full queue or the timer leads to notifyToPersist, which
 * hands doPersist to the host's operation runner, and doPersist empties the queue, writes the
 * batch and notifies the listener. persistOperationExecuting stays set from notifyToPersist until
 * doPersist ends, so no second cycle starts in between. Without a host runner the whole cycle runs
 * nested inside saveObject on the caller's thread, which the recursive lock allows.
 */
#include "AnaLocalDataRecordInterface.h"

#include "AnaSqlitePersistHandler.h"

namespace {

struct SharedState
{
    std::recursive_mutex lock;
    std::unique_ptr<AnaDataPersistQueue> queue = std::make_unique<AnaDataPersistQueue>();
    // The flush timer, if any, and the generation its firing carries.
    std::optional<AnaLocalDataRecordHost::TimerId> timer;
    uint64_t timerGeneration = 0;
    bool persistOperationExecuting = false;
    std::shared_ptr<AnaPersistListener> listener;
    AnaLocalDataRecordHost host;
};

SharedState& Shared()
{
    static SharedState state;
    return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

void RunOperation(SharedState& s, AnaLocalDataRecordHost::Call call)
{
    if (s.host.runOperation)
        s.host.runOperation(std::move(call));
    else
        call();
}

} // namespace

AnaLocalDataRecordInterface& AnaLocalDataRecordInterface::sharedInstance()
{
    static AnaLocalDataRecordInterface instance;
    return instance;
}

std::recursive_mutex& AnaLocalDataRecordInterface::sharedLock()
{
    return Shared().lock;
}

void AnaLocalDataRecordInterface::resetShared()
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    if (s.timer && s.host.invalidateTimer)
        s.host.invalidateTimer(*s.timer);
    s.queue = std::make_unique<AnaDataPersistQueue>();
    s.timer.reset();
    // A firing already on its way carries the old generation, so it cannot pass for a timer
    // started after the reset.
    ++s.timerGeneration;
    s.persistOperationExecuting = false;
    s.listener.reset();
    s.host = AnaLocalDataRecordHost();
}

void AnaLocalDataRecordInterface::setHost(const AnaLocalDataRecordHost& host)
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    s.host = host;
}

void AnaLocalDataRecordInterface::setPersistListener(const std::shared_ptr<AnaPersistListener>& listener)
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    s.listener = listener;
}

void AnaLocalDataRecordInterface::setMaxTriggerTime(int seconds)
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    m_maxTime = seconds;
}

void AnaLocalDataRecordInterface::setMaxSize(int maxSize)
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    s.queue->setMaxSize(maxSize);
}

bool AnaLocalDataRecordInterface::isFull() const
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    return s.queue->isFUll() && s.persistOperationExecuting;
}

// Callers hold the shared lock. When the start is posted, s.timer stays empty until the main
// thread runs it, so several saves may each post one; initTimer ignores the later ones.
void AnaLocalDataRecordInterface::startTimerOnMain()
{
    SharedState& s = Shared();
    if (!s.host.isMainThread || s.host.isMainThread() || !s.host.postToMain)
        initTimer();
    else
        s.host.postToMain([this] { initTimer(); });
}

void AnaLocalDataRecordInterface::saveObject(const AnaPersistObjectPtr& object)
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    if (!s.timer)
        startTimerOnMain();
    s.queue->addObject(object);
    // A queue that fills during a persist starts no second one; its records wait for a timer.
    if (s.queue->getCurrSize() == s.queue->getMaxSize() && !s.persistOperationExecuting) {
        if (s.timer && s.host.invalidateTimer)
            s.host.invalidateTimer(*s.timer);
        notifyToPersist();
    }
}

void AnaLocalDataRecordInterface::saveObjects(const std::vector<AnaPersistObjectPtr>& objects)
{
    for (const AnaPersistObjectPtr& object : objects)
        saveObject(object);
}

AnaPersistObjectPtr AnaLocalDataRecordInterface::findObjBySelector(
    const std::function<std::string(const AnalyticsPersistObject&)>& getter, const std::string& value) const
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    return s.queue->findObjBySelector(getter, value);
}

void AnaLocalDataRecordInterface::initTimer()
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    if (s.timer || !s.host.scheduleTimer)
        return;
    uint64_t generation = ++s.timerGeneration;
    s.timer = s.host.scheduleTimer(m_maxTime, [this, generation] { timerFire(generation); });
}

void AnaLocalDataRecordInterface::timerFire(uint64_t generation)
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    if (!s.timer || generation != s.timerGeneration)
        return;
    if (!s.persistOperationExecuting) {
        notifyToPersist();
        return;
    }
    // A persist is running: this timer is spent. doPersist arms a new one
    // when it ends with records waiting, so they are not left until the
    // queue next fills.
    s.timer.reset();
}

void AnaLocalDataRecordInterface::notifyToPersist()
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    // Cleared so that the next saved record asks for a fresh timer.
    s.timer.reset();
    s.persistOperationExecuting = true;
    RunOperation(s, [this] { doPersist(); });
}

void AnaLocalDataRecordInterface::doPersist()
{
    SharedState& s = Shared();
    std::vector<AnaPersistObjectPtr> records;
    // Records and host are copied out under the lock, so that the disk work below does not hold it
    // when this runs as an operation of its own.
    AnaLocalDataRecordHost host;
    {
        Guard guard(s.lock);
        s.persistOperationExecuting = true;
        records = s.queue->fetchAllObjectsAndClean();
        host = s.host;
    }
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    int64_t count = store.getObjectCount(nullptr);
    int64_t cap = host.dbMaxSize ? host.dbMaxSize() : kDefaultDbMaxSize;
    // The cap is compared with the rows already stored, without the batch: with a cap of 200, 199
    // rows and 20 records give 219, and the next batch is dropped. A count of -1, as from a store
    // that is not open, drops the batch too.
    if (count >= 0 && count < cap)
        store.saveObjects(AnaObjectList(records.begin(), records.end()), nullptr);

    Guard guard(s.lock);
    std::shared_ptr<AnaPersistListener> listener = s.listener;
    // The listener is captured by value, so replacing it cannot destroy it before a queued call
    // runs.
    RunOperation(s, [listener] {
        if (listener)
            listener->onPersist();
    });
    s.persistOperationExecuting = false;
    if (!s.timer && !s.queue->getAllObjects().empty())
        startTimerOnMain();
}

void AnaLocalDataRecordInterface::flushObjectsToDB()
{
    SharedState& s = Shared();
    Guard guard(s.lock);
    // The write happens on the caller's thread under the shared lock, so it has been tried by the
    // time this returns. A timer already set is not stopped; its later firing may find an empty
    // queue.
    std::vector<AnaPersistObjectPtr> records = s.queue->fetchAllObjectsAndClean();
    if (records.empty())
        return;
    AnaSqlitePersistHandler::getDefaultHandler().saveObjects(AnaObjectList(records.begin(), records.end()), nullptr);
}
