/*
 * Buffers records in two ordered lists until a caller takes them all as one batch, preferring head
 * records when space runs out. m_currSize is kept equal to the two list lengths together and is
 * compared with the limit before a record is accepted. Records are held by shared pointer, so
 * findObjBySelector and getAllObjects return the queued objects themselves, not copies.
 */
#include "AnaDataPersistQueue.h"

namespace {

bool IsHeadPriority(int priority)
{
    return priority == 0 || priority == 1;
}

bool IsTailPriority(int priority)
{
    return priority == 2 || priority == 3;
}

} // namespace

AnaDataPersistQueue::AnaDataPersistQueue(int maxSize) : m_maxSize(maxSize) {}

void AnaDataPersistQueue::setMaxSize(int maxSize)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_maxSize = maxSize;
}

int AnaDataPersistQueue::getMaxSize() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_maxSize;
}

int AnaDataPersistQueue::getCurrSize() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_currSize;
}

bool AnaDataPersistQueue::isFUll() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_headList.size()) >= m_maxSize;
}

void AnaDataPersistQueue::addObject(const AnaPersistObjectPtr& object)
{
    if (!object)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const bool room = m_currSize < m_maxSize;
    if (int(m_headList.size()) >= m_maxSize && !room)
        return;
    if (IsTailPriority(object->priority)) {
        if (room) {
            m_tailList.push_back(object);
            ++m_currSize;
        }
        return;
    }
    // A priority outside 0 to 3 belongs to neither list, so the record is dropped.
    if (!IsHeadPriority(object->priority))
        return;
    if (room) {
        m_headList.push_back(object);
        ++m_currSize;
        return;
    }
    // Full: a head record takes the place of the newest tail record.
    if (int(m_headList.size()) >= m_maxSize || m_tailList.empty())
        return;
    // With a limit of 20 and 15 head and 5 tail records, a new head record leaves 16 and 4. The
    // total is still 20, so m_currSize is not changed.
    m_tailList.pop_back();
    m_headList.push_back(object);
}

// The caller must hold m_lock: the mutex is not recursive, so this helper cannot take it again.
std::vector<AnaPersistObjectPtr> AnaDataPersistQueue::allLocked() const
{
    std::vector<AnaPersistObjectPtr> all = m_headList;
    all.insert(all.end(), m_tailList.begin(), m_tailList.end());
    return all;
}

std::vector<AnaPersistObjectPtr> AnaDataPersistQueue::fetchAllObjectsAndClean()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<AnaPersistObjectPtr> all = allLocked();
    m_headList.clear();
    m_tailList.clear();
    m_currSize = 0;
    return all;
}

std::vector<AnaPersistObjectPtr> AnaDataPersistQueue::getAllObjects() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return allLocked();
}

// The getter runs with m_lock held, so it must not call back into this queue.
AnaPersistObjectPtr AnaDataPersistQueue::findObjBySelector(
    const std::function<std::string(const AnalyticsPersistObject&)>& getter, const std::string& value) const
{
    if (!getter)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto* list : {&m_headList, &m_tailList})
        for (const AnaPersistObjectPtr& object : *list)
            if (getter(*object) == value)
                return object;
    return nullptr;
}
