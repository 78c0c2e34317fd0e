#pragma once

#include "AnaMixDataUploader.h"
#include "NSEventRecord.h"
#include "NSRequestPackage.h"

#include <memory>
#include <mutex>
#include <vector>

// Events for immediate upload wait in one in-memory list, shared with the
// counting subclass, and go out as one command-11 request when
// realEventMaxCount of them have gathered or realEventDuration minutes after
// the first. The timer lives on the main run loop.
class AnaRealTimeEventHandler : public AnaUplaodNotifier
{
public:
    static constexpr int kDefaultDurationMinutes = 1;
    static constexpr int kDefaultMaxCount = 10;
    static constexpr int kByteBudget = 30720;

    static AnaRealTimeEventHandler& sharedInstance();
    // Empties the shared list, drops the timer and the listener (tests).
    static void resetShared();

    virtual ~AnaRealTimeEventHandler() = default;
    void setMaxSizeDataListener(std::shared_ptr<AnaUplaodNotifier> listener);
    int realEventDuration() const { return m_realEventDuration; }
    void setRealEventDuration(int minutes) { m_realEventDuration = minutes; }
    int realEventMaxCount() const { return m_realEventMaxCount; }
    void setRealEventMaxCount(int count) { m_realEventMaxCount = count; }

    virtual void saveObject(const std::shared_ptr<NSEventRecord>& event);
    void initTimer();
    void fireSchedule();
    // Takes the whole list; events past the byte budget go to the store.
    std::shared_ptr<NSRequestPackage> getUploadPkg(int byteBudget);
    // Work type 1, as its own listener: the list goes to the write-behind
    // queue.
    void reachMaxsize() override;
    void flushObjectsToDB();
    static void saveObjectsToLocalDB(const std::shared_ptr<NSRequestPackage>& package);
    std::shared_ptr<NSEventRecord> findObjectByName(const std::string& name) const;
    size_t listedCount() const;

protected:
    static std::recursive_mutex& sharedLock();
    // Lists the event; true when the list has reached its count and goes
    // out now. The caller sends it (fireSchedule) once the shared lock is
    // released: the listener takes its own lock and then this one.
    bool listEvent(const std::shared_ptr<NSEventRecord>& event);

private:
    int m_realEventDuration = kDefaultDurationMinutes;
    int m_realEventMaxCount = kDefaultMaxCount;
};

// Counted real-time events: one listed event per name.
class AnaRealTimeMergeEventHandler : public AnaRealTimeEventHandler
{
public:
    static AnaRealTimeMergeEventHandler& sharedInstance();
    void saveObject(const std::shared_ptr<NSEventRecord>& event) override;
};
