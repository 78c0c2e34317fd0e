/*
 * Turns queued touch events into a gesture state for one to three fingers. OnEvent maps platform
 * ids to point ids and fills the current queue; Update pads that queue from the backup, counts the
 * tracked points and runs the handler for that count, which moves points through the slots.
 * PostUpdate has to come after Update: it frees lifted ids once the handlers have seen their up
 * events, and keeps the queue as the source of the next frame's padding.
 */
#include "NPTouchManager.h"

#include <algorithm>
#include <limits>
#include <set>

#include "v3oTimer.h"

NP_IMPLEMENT_RTTI(NPTouchManager, NPObjectRef)

NPTouchManager* NPTouchManager::sInstance = nullptr;

namespace {
enum Slot
{
    A = 0,
    B = 1,
    C = 2,
};
} // namespace

void NPTouchManager::Init()
{
    if (sInstance == nullptr)
        sInstance = new NPTouchManager();
}

void NPTouchManager::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

void NPTouchManager::OnEvent(int16_t phase, int32_t touchId, int16_t x, int16_t y)
{
    auto found = m_pointMap.find(touchId);
    // An unknown touch id gets a point whatever its phase, so a move or up that arrives without
    // its down is tracked too.
    if (found == m_pointMap.end()) {
        std::set<int16_t> held;
        for (const auto& entry : m_pointMap)
            held.insert(entry.second);
        // Counts up to the first gap: with 0 and 2 held, the new touch gets 1.
        int16_t pointId = 0;
        while (held.count(pointId) != 0)
            ++pointId;
        // A platform that never reports its lifts could exhaust the ids;
        // such a touch is dropped rather than wrapping onto a live id.
        if (pointId == std::numeric_limits<int16_t>::max())
            return;
        found = m_pointMap.emplace(touchId, pointId).first;
    }
    TouchInfo info;
    info.phase = phase;
    info.pointId = found->second;
    info.pos = NPVector2(static_cast<float>(x), static_cast<float>(y));
    m_curQueue.push_back(info);
}

bool NPTouchManager::HasEventFor(int16_t pointId) const
{
    return std::any_of(m_curQueue.begin(), m_curQueue.end(),
                       [pointId](const TouchInfo& info) { return info.pointId == pointId; });
}

uint32_t NPTouchManager::GetTouchCountInCurQueue() const
{
    std::set<int16_t> points;
    for (const TouchInfo& info : m_curQueue)
        points.insert(info.pointId);
    return static_cast<uint32_t>(points.size());
}

void NPTouchManager::ExtendTouchInfoQueue()
{
    // Points leave the map only when the queue is emptied too, so each queued point is still in
    // the map and equal counts mean that no finger lacks an event.
    if (GetTouchCountInCurQueue() >= m_pointMap.size())
        return;
    for (const auto& entry : m_pointMap) {
        const int16_t pointId = entry.second;
        if (HasEventFor(pointId))
            continue;
        // Searched from the back so that the newest stored position wins.
        for (auto it = m_backupQueue.rbegin(); it != m_backupQueue.rend(); ++it) {
            if (it->pointId == pointId) {
                TouchInfo resting = *it;
                // A stored down repeated as it stands would register a second press and renew the
                // press time.
                resting.phase = PHASE_MOVE;
                m_curQueue.push_back(resting);
                break;
            }
        }
    }
}

void NPTouchManager::Update(float /*dt*/)
{
    m_uPrevState = m_uState;
    m_uUpdateTime = static_cast<uint32_t>(v3oTimerGetUST());

    ExtendTouchInfoQueue();

    // Fingers that lift this frame still count, because PostUpdate erases them later; that is how
    // a lone up event reaches UpdateOneFinger.
    m_uFingerCount = static_cast<uint16_t>(std::min<size_t>(m_pointMap.size(), 0xFFFF));
    switch (m_uFingerCount) {
    case 0:
        m_uState = STATE_NONE;
        m_curQueue.clear();
        m_backupQueue.clear();
        m_pointMap.clear();
        break;
    case 1: UpdateOneFinger(); break;
    case 2: UpdateTwoFingers(); break;
    case 3: UpdateThreeFingers(); break;
    default: break; // four or more fingers: no gesture, the state stays
    }
}

void NPTouchManager::UpdateOneFinger()
{
    for (const TouchInfo& info : m_curQueue) {
        m_iLastPointId = info.pointId;
        // A down ends the scan, so a down and an up in one frame still show as a press. Slot A is
        // not filled here but by a later move, which ExtendTouchInfoQueue supplies if the finger
        // rests.
        if (info.phase == PHASE_DOWN) {
            m_pressTimes[0] = m_uUpdateTime;
            m_uState = STATE_ONE_PRESS;
            return;
        }
        if (info.phase == PHASE_MOVE) {
            if (m_slots[A] == NO_POINT)
                m_slots[A] = info.pointId;
            m_uState = STATE_ONE_MOVE;
        } else if (info.phase == PHASE_UP) {
            m_slots[A] = NO_POINT;
            m_uState = STATE_NONE;
            return;
        }
    }
}

void NPTouchManager::UpdateTwoFingers()
{
    for (const TouchInfo& info : m_curQueue) {
        m_iLastPointId = info.pointId;
        if (info.phase == PHASE_DOWN) {
            m_pressTimes[1] = m_uUpdateTime;
            m_uState = STATE_TWO_PRESS;
            return;
        }
        if (info.phase == PHASE_MOVE) {
            // Slots fill in the order the moves arrive: with both empty, moves from points 0 and 1
            // put 0 in A and 1 in B, and only then does the state become a two-finger move.
            if (m_slots[A] == NO_POINT)
                m_slots[A] = info.pointId;
            else if (info.pointId != m_slots[A] && m_slots[B] == NO_POINT)
                m_slots[B] = info.pointId;
            if (m_slots[B] != NO_POINT)
                m_uState = STATE_TWO_MOVE;
        } else if (info.phase == PHASE_UP && m_slots[A] != NO_POINT) {
            if (m_slots[B] == NO_POINT) {
                m_uState = STATE_NONE;
                m_slots[A] = NO_POINT;
            } else {
                m_uState = STATE_ONE_PRESS;
                // The remaining finger is shifted down to A so that an empty B means one finger:
                // with A = 0 and B = 1, lifting 0 leaves A = 1.
                if (info.pointId == m_slots[A])
                    m_slots[A] = m_slots[B];
                m_slots[B] = NO_POINT;
            }
        }
    }
}

void NPTouchManager::UpdateThreeFingers()
{
    for (const TouchInfo& info : m_curQueue) {
        m_iLastPointId = info.pointId;
        if (info.phase == PHASE_DOWN) {
            m_pressTimes[2] = m_uUpdateTime;
            m_uState = STATE_THREE_PRESS;
            return;
        }
        if (info.phase == PHASE_MOVE) {
            // Without this test a point that already has a slot would take a second one on its
            // next move.
            const bool held = info.pointId == m_slots[A] || info.pointId == m_slots[B] || info.pointId == m_slots[C];
            if (!held) {
                for (int16_t& slot : m_slots) {
                    if (slot == NO_POINT) {
                        slot = info.pointId;
                        break;
                    }
                }
            }
            if (m_slots[B] != NO_POINT && m_slots[C] != NO_POINT)
                m_uState = STATE_THREE_MOVE;
        } else if (info.phase == PHASE_UP && m_slots[A] != NO_POINT) {
            if (m_slots[B] == NO_POINT) {
                m_uState = STATE_NONE;
                m_slots[A] = NO_POINT;
            } else if (m_slots[C] == NO_POINT) {
                // Only two slots were filled, so this lift is handled as in UpdateTwoFingers.
                m_uState = STATE_ONE_PRESS;
                if (info.pointId == m_slots[A])
                    m_slots[A] = m_slots[B];
                m_slots[B] = NO_POINT;
            } else {
                m_uState = STATE_TWO_PRESS;
                // The point in C fills the gap, so slot order is not arrival order: from 0, 1, 2,
                // lifting 0 leaves A = 2 and B = 1.
                if (info.pointId == m_slots[A])
                    m_slots[A] = m_slots[C];
                else if (info.pointId == m_slots[B])
                    m_slots[B] = m_slots[C];
                m_slots[C] = NO_POINT;
            }
        }
    }
}

void NPTouchManager::PostUpdate(float /*dt*/)
{
    // The copy includes the moves added by ExtendTouchInfoQueue, so a finger can rest for many
    // frames and still be found here.
    m_backupQueue = m_curQueue;
    for (const TouchInfo& info : m_curQueue) {
        if (info.phase != PHASE_UP)
            continue;
        // The map is keyed by platform id but the event carries the point id, hence the search by
        // value. Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        for (auto it = m_pointMap.begin(); it != m_pointMap.end();) {
            if (it->second == info.pointId)
                it = m_pointMap.erase(it);
            else
                ++it;
        }
    }
    m_curQueue.clear();
}

int16_t NPTouchManager::GetSlot(int slot) const
{
    return slot >= 0 && slot < MAX_FINGERS ? m_slots[slot] : NO_POINT;
}

uint32_t NPTouchManager::GetPressTime(int fingers) const
{
    return fingers >= 1 && fingers <= MAX_FINGERS ? m_pressTimes[fingers - 1] : 0;
}

int16_t NPTouchManager::GetPointId(int32_t touchId) const
{
    const auto found = m_pointMap.find(touchId);
    return found == m_pointMap.end() ? NO_POINT : found->second;
}
