#pragma once

#include "AnaDataPersistQueue.h"
#include "AnaLocalDataRecordHost.h"
#include "AnaPersistListener.h"

#include <memory>
#include <mutex>
#include <optional>

// The write-behind front end of the record store: records wait in one
// process-wide queue and reach the store as one batch when the queue fills
// or when the flush timer (maxTime seconds after the first waiting record)
// fires. A batch is discarded when the table already holds dbMaxSize rows.
// The persist listener hears of every batch.
//
// The queue, timer, "persist running" flag, listener and host are shared by
// every instance (the merging subclass of the user events shares them too)
// under one process-wide lock.
class AnaLocalDataRecordInterface
{
public:
    static constexpr int kDefaultMaxTime = 30; // seconds
    static constexpr int kDefaultDbMaxSize = 200;

    static AnaLocalDataRecordInterface& sharedInstance();
    // Drops the shared queue, timer, flag, listener and host (tests; the
    // caller makes sure no persist is still running).
    static void resetShared();
    static void setHost(const AnaLocalDataRecordHost& host);

    AnaLocalDataRecordInterface() = default;
    virtual ~AnaLocalDataRecordInterface() = default;

    void setPersistListener(const std::shared_ptr<AnaPersistListener>& listener);
    void setMaxTriggerTime(int seconds);
    void setMaxSize(int maxSize);
    // The head list is full while a persist runs: new records can only be
    // dropped.
    bool isFull() const;

    // Subclasses that merge records override this and search the queue under
    // sharedLock() before handing a record to the base.
    virtual void saveObject(const AnaPersistObjectPtr& object);
    void saveObjects(const std::vector<AnaPersistObjectPtr>& objects);
    AnaPersistObjectPtr findObjBySelector(const std::function<std::string(const AnalyticsPersistObject&)>& getter,
                                          const std::string& value) const;
    // Writes every waiting record now, whatever the table holds (the
    // application is going to the background).
    void flushObjectsToDB();

    // The steps of the cycle, public for the host's timer and operations.
    void initTimer();
    // `generation` tells this timer from an earlier one that was replaced.
    void timerFire(uint64_t generation);
    void notifyToPersist();
    void doPersist();

protected:
    // The one lock of the shared state, recursive: the steps nest.
    static std::recursive_mutex& sharedLock();

private:
    void startTimerOnMain();

    int m_maxTime = kDefaultMaxTime;
};
