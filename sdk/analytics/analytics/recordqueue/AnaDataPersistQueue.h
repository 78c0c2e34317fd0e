#pragma once

#include "AnalyticsPersistObject.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The write-behind queue's front: records waiting for their batch. Records
// of priority 0 and 1 go to the head list, 2 and 3 to the tail list, and a
// head record may push out the newest tail record when the queue is full.
// Every operation holds the queue's own lock.
class AnaDataPersistQueue
{
public:
    static constexpr int kDefaultMaxSize = 20;

    explicit AnaDataPersistQueue(int maxSize = kDefaultMaxSize);

    void setMaxSize(int maxSize);
    int getMaxSize() const;
    // Records taken in since the last clean (a displacing record does not
    // count twice).
    int getCurrSize() const;
    // The head list alone holds maxSize records.
    bool isFUll() const;

    // Takes the record in, or drops it (see the priorities above); an absent
    // record is ignored.
    void addObject(const AnaPersistObjectPtr& object);
    // Head records in order, then tail records in order; empties the queue.
    std::vector<AnaPersistObjectPtr> fetchAllObjectsAndClean();
    std::vector<AnaPersistObjectPtr> getAllObjects() const;
    // The first record, head list first, whose getter answers `value`.
    AnaPersistObjectPtr findObjBySelector(const std::function<std::string(const AnalyticsPersistObject&)>& getter,
                                          const std::string& value) const;

private:
    std::vector<AnaPersistObjectPtr> allLocked() const;

    mutable std::mutex m_lock;
    std::vector<AnaPersistObjectPtr> m_headList;
    std::vector<AnaPersistObjectPtr> m_tailList;
    int m_maxSize;
    int m_currSize = 0;
};
