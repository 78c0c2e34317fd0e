#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "NPObjectRef.h"
#include "NPVector2.h"

// One queued touch event.
struct TouchInfo
{
    int16_t phase = 0;    // NPTouchManager::PHASE_DOWN, PHASE_MOVE or PHASE_UP
    int16_t pointId = -1; // -1 until assigned
    NPVector2 pos;        // game pixels
};

// Tracks up to three fingers. The game hands it every touch the GUI did not
// consume (OnEvent), asks it once per frame for the gesture state (Update,
// before the framework's input phase) and lets it roll its queues over at
// the end of the frame (PostUpdate, after the HUD phase).
//
// Each platform touch id gets a small point id, the lowest one free, kept
// from its first event until the end of the frame that carries its up
// event. A finger that rests still is repeated as a move at its last
// position, so every tracked finger has an event in every frame.
class NPTouchManager : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    enum Phase : int16_t
    {
        PHASE_DOWN = 0,
        PHASE_MOVE = 1,
        PHASE_UP = 2,
    };

    // Gesture states.
    enum State : uint16_t
    {
        STATE_ONE_PRESS = 0, // also: back to one finger after the second lifted
        STATE_TWO_PRESS = 1, // also: back to two after the third lifted
        STATE_THREE_PRESS = 2,
        STATE_ONE_MOVE = 3,
        STATE_TWO_MOVE = 4,
        STATE_THREE_MOVE = 5,
        STATE_NONE = 7, // no finger down
    };

    static constexpr int MAX_FINGERS = 3;
    static constexpr int16_t NO_POINT = -1;

    static NPTouchManager* sInstance;
    // Creates the single instance if there is none.
    static void Init();
    // Deletes it and clears sInstance.
    static void ShutDown();

    NPTouchManager() = default;

    // Queues one event: phase 0 down, 1 move, 2 up; x and y in game pixels.
    void OnEvent(int16_t phase, int32_t touchId, int16_t x, int16_t y);
    // Works out the gesture state from this frame's events (dt is unused).
    void Update(float dt);
    // End of frame: the queue becomes the backup, lifted points free their
    // ids, the queue empties (dt is unused).
    void PostUpdate(float dt);

    // Distinct point ids among this frame's events.
    uint32_t GetTouchCountInCurQueue() const;

    uint16_t GetState() const { return m_uState; }
    uint16_t GetPrevState() const { return m_uPrevState; }
    // Slot 0, 1, 2 (A, B, C): the point id held, NO_POINT when empty.
    int16_t GetSlot(int slot) const;
    uint16_t GetFingerCount() const { return m_uFingerCount; }
    int16_t GetLastPointId() const { return m_iLastPointId; }
    uint32_t GetUpdateTime() const { return m_uUpdateTime; }
    // When a press of `fingers` (1 to 3) fingers was last seen, in
    // milliseconds of the wall clock's low 32 bits; 0 before any.
    uint32_t GetPressTime(int fingers) const;
    // The point id of a platform touch, NO_POINT when it is not tracked.
    int16_t GetPointId(int32_t touchId) const;
    const std::vector<TouchInfo>& GetCurQueue() const { return m_curQueue; }
    const std::vector<TouchInfo>& GetBackupQueue() const { return m_backupQueue; }

private:
    void ExtendTouchInfoQueue();
    void UpdateOneFinger();
    void UpdateTwoFingers();
    void UpdateThreeFingers();
    bool HasEventFor(int16_t pointId) const;

    std::vector<TouchInfo> m_curQueue;
    std::vector<TouchInfo> m_backupQueue;
    uint16_t m_uState = STATE_NONE;
    uint16_t m_uPrevState = STATE_NONE;
    int16_t m_slots[MAX_FINGERS] = {NO_POINT, NO_POINT, NO_POINT};
    int16_t m_iLastPointId = NO_POINT;
    uint16_t m_uFingerCount = 0;
    uint32_t m_uUpdateTime = 0;
    uint32_t m_pressTimes[MAX_FINGERS] = {0, 0, 0};
    std::map<int32_t, int16_t> m_pointMap; // platform touch id -> point id
};
