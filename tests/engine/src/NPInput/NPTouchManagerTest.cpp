/*
 * Feeds touch events into a touch manager frame by frame and checks the gesture state, the point
 * ids and the slots that come out, along with the creation of the single manager and the scaling
 * of screen points. Events are queued by OnEvent, Update walks the queue and sets the state, and
 * PostUpdate ends the frame and releases lifted points. That order matters: a test reads the state
 * between Update and PostUpdate, and must call PostUpdate before it starts the next frame.
 */
#include <gtest/gtest.h>

#include "NPInput.h"
#include "NPTouchManager.h"

namespace {
using TM = NPTouchManager;

// One frame: the events, then Update; PostUpdate is left to the caller so
// that the state after Update can be read.
void Frame(TM& tm, std::initializer_list<TouchInfo> events, std::initializer_list<int32_t> ids)
{
    // The ids are matched to the events by position, so the id list needs at least as many entries
    // as the event list; a shorter one would be read past its end.
    auto id = ids.begin();
    for (const TouchInfo& e : events)
        tm.OnEvent(e.phase, *id++, static_cast<int16_t>(e.pos.x), static_cast<int16_t>(e.pos.y));
    tm.Update(0.033f);
}

TouchInfo Ev(int16_t phase, float x = 0.0f, float y = 0.0f)
{
    TouchInfo info;
    info.phase = phase;
    info.pos = NPVector2(x, y);
    return info;
}
} // namespace

TEST(NPInput, InitAndShutDownOwnTheSingleManager)
{
    // Holds only if nothing earlier in the process left an instance behind, which is why the test
    // ends by shutting down.
    EXPECT_EQ(nullptr, TM::sInstance);
    NPInput::Init();
    TM* first = TM::sInstance;
    ASSERT_NE(nullptr, first);
    NPInput::Init(); // a second Init keeps the instance
    EXPECT_EQ(first, TM::sInstance);
    EXPECT_EQ(TM::STATE_NONE, first->GetState());
    EXPECT_EQ(TM::STATE_NONE, first->GetPrevState());
    NPInput::ShutDown();
    EXPECT_EQ(nullptr, TM::sInstance);
    NPInput::ShutDown(); // nothing left to delete
}

TEST(NPInput, PointsScaleByTheScreenFactorAndTruncate)
{
    struct Case
    {
        float x, y, scale;
        int16_t gx, gy;
    };
    // The product is truncated and then held to the int16_t range: 100.7 * 2 = 201.4 gives 201,
    // -3.6 * 2 = -7.2 gives -7, and 30000 * 2 = 60000 is held at 32767.
    const Case cases[] = {
        {100.7f, 50.2f, 2.0f, 201, 100},
        {10.9f, 0.4f, 1.0f, 10, 0},
        {-0.7f, -3.6f, 2.0f, -1, -7}, // toward zero, not down
        {30000.0f, -30000.0f, 2.0f, 32767, -32768},
    };
    for (const Case& c : cases) {
        // Both start at 1, a value no case expects, so an output left unwritten would show.
        int16_t x = 1, y = 1;
        NPInput::ToGamePoint(c.x, c.y, c.scale, x, y);
        EXPECT_EQ(c.gx, x) << c.x;
        EXPECT_EQ(c.gy, y) << c.y;
    }
}

TEST(NPTouchManager, PointIdsAreTheLowestFreeAndReusedAfterLift)
{
    TM tm;
    tm.OnEvent(TM::PHASE_DOWN, 5000, 10, 20);
    tm.OnEvent(TM::PHASE_DOWN, 77, 30, 40);
    EXPECT_EQ(0, tm.GetPointId(5000));
    EXPECT_EQ(1, tm.GetPointId(77));
    ASSERT_EQ(2u, tm.GetCurQueue().size());
    EXPECT_EQ(NPVector2(10.0f, 20.0f), tm.GetCurQueue()[0].pos);
    EXPECT_EQ(2u, tm.GetTouchCountInCurQueue());
    tm.Update(0.0f);
    tm.PostUpdate(0.0f);

    // The first lifts; its id stays held until the end of that frame.
    tm.OnEvent(TM::PHASE_UP, 5000, 10, 20);
    tm.OnEvent(TM::PHASE_DOWN, 9, 1, 1);
    // Id 0 is still held by the finger lifting in this frame and 1 by the finger that stays down,
    // so the lowest free id is 2.
    EXPECT_EQ(2, tm.GetPointId(9));
    tm.Update(0.0f);
    tm.PostUpdate(0.0f);
    EXPECT_EQ(TM::NO_POINT, tm.GetPointId(5000));

    tm.OnEvent(TM::PHASE_DOWN, 123, 0, 0);
    EXPECT_EQ(0, tm.GetPointId(123)); // 0 is free again
}

TEST(NPTouchManager, OneFingerPressMoveRelease)
{
    TM tm;
    Frame(tm, {Ev(TM::PHASE_DOWN, 5, 5)}, {1});
    EXPECT_EQ(TM::STATE_ONE_PRESS, tm.GetState());
    EXPECT_EQ(TM::STATE_NONE, tm.GetPrevState());
    EXPECT_EQ(1, tm.GetFingerCount());
    // The press time of the one-finger state is the update time of the frame in which it was
    // entered.
    EXPECT_EQ(tm.GetUpdateTime(), tm.GetPressTime(1));
    tm.PostUpdate(0.0f);

    Frame(tm, {Ev(TM::PHASE_MOVE, 6, 6)}, {1});
    EXPECT_EQ(TM::STATE_ONE_MOVE, tm.GetState());
    EXPECT_EQ(TM::STATE_ONE_PRESS, tm.GetPrevState());
    EXPECT_EQ(0, tm.GetSlot(0));
    tm.PostUpdate(0.0f);

    Frame(tm, {Ev(TM::PHASE_UP, 6, 6)}, {1});
    // The lift ends the state already in Update; the point itself is dropped later, at the end of
    // the frame.
    EXPECT_EQ(TM::STATE_NONE, tm.GetState());
    EXPECT_EQ(TM::NO_POINT, tm.GetSlot(0));
    tm.PostUpdate(0.0f);

    // The next frame has no tracked point: everything is cleared.
    Frame(tm, {}, {});
    EXPECT_EQ(TM::STATE_NONE, tm.GetState());
    EXPECT_EQ(0, tm.GetFingerCount());
    EXPECT_TRUE(tm.GetCurQueue().empty());
    EXPECT_TRUE(tm.GetBackupQueue().empty());
}

TEST(NPTouchManager, DownAndMoveInOneFrameStopAtTheDown)
{
    TM tm;
    // Both events carry id 1, so the second is a move of the finger that has just gone down.
    Frame(tm, {Ev(TM::PHASE_DOWN), Ev(TM::PHASE_MOVE, 3, 3)}, {1, 1});
    EXPECT_EQ(TM::STATE_ONE_PRESS, tm.GetState());
    EXPECT_EQ(TM::NO_POINT, tm.GetSlot(0)); // the move was not walked
}

TEST(NPTouchManager, RestingFingerRepeatsItsLastPositionAsMove)
{
    TM tm;
    Frame(tm, {Ev(TM::PHASE_DOWN, 1, 1), Ev(TM::PHASE_MOVE, 40, 50)}, {7, 7});
    tm.PostUpdate(0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // No event is sent in these frames: the queue entry comes from the finger's last known
        // position. Running three frames shows that the repeated move is itself carried on to the
        // next frame.
        tm.Update(0.0f);
        ASSERT_EQ(1u, tm.GetCurQueue().size());
        EXPECT_EQ(TM::PHASE_MOVE, tm.GetCurQueue()[0].phase);
        EXPECT_EQ(NPVector2(40.0f, 50.0f), tm.GetCurQueue()[0].pos);
        EXPECT_EQ(TM::STATE_ONE_MOVE, tm.GetState());
        tm.PostUpdate(0.0f);
    }
}

TEST(NPTouchManager, TwoFingersPressMoveAndLiftBackToOne)
{
    TM tm;
    Frame(tm, {Ev(TM::PHASE_DOWN), Ev(TM::PHASE_DOWN)}, {1, 2});
    EXPECT_EQ(TM::STATE_TWO_PRESS, tm.GetState());
    EXPECT_NE(0u, tm.GetPressTime(2));
    tm.PostUpdate(0.0f);

    Frame(tm, {Ev(TM::PHASE_MOVE), Ev(TM::PHASE_MOVE)}, {1, 2});
    EXPECT_EQ(TM::STATE_TWO_MOVE, tm.GetState());
    EXPECT_EQ(0, tm.GetSlot(0));
    EXPECT_EQ(1, tm.GetSlot(1));
    tm.PostUpdate(0.0f);

    // Point 0 (slot A) lifts: A takes B's point, back to one finger.
    Frame(tm, {Ev(TM::PHASE_UP)}, {1});
    // Dropping from two fingers to one enters the press state again, not the move state, although
    // the remaining finger was already moving.
    EXPECT_EQ(TM::STATE_ONE_PRESS, tm.GetState());
    EXPECT_EQ(1, tm.GetSlot(0));
    EXPECT_EQ(TM::NO_POINT, tm.GetSlot(1));
    tm.PostUpdate(0.0f);
    EXPECT_EQ(TM::NO_POINT, tm.GetPointId(1));
    // Slots close up after a lift, but point ids do not: finger 2 keeps point id 1 while it now
    // sits in slot 0.
    EXPECT_EQ(1, tm.GetPointId(2));
}

TEST(NPTouchManager, ThreeFingersMoveAndLiftBackToTwo)
{
    TM tm;
    Frame(tm, {Ev(TM::PHASE_DOWN), Ev(TM::PHASE_DOWN), Ev(TM::PHASE_DOWN)}, {1, 2, 3});
    EXPECT_EQ(TM::STATE_THREE_PRESS, tm.GetState());
    tm.PostUpdate(0.0f);

    Frame(tm, {Ev(TM::PHASE_MOVE), Ev(TM::PHASE_MOVE), Ev(TM::PHASE_MOVE)}, {1, 2, 3});
    EXPECT_EQ(TM::STATE_THREE_MOVE, tm.GetState());
    EXPECT_EQ(0, tm.GetSlot(0));
    EXPECT_EQ(1, tm.GetSlot(1));
    EXPECT_EQ(2, tm.GetSlot(2));
    tm.PostUpdate(0.0f);

    // Point 1 (slot B) lifts: B takes C's point, back to two.
    Frame(tm, {Ev(TM::PHASE_UP)}, {2});
    EXPECT_EQ(TM::STATE_TWO_PRESS, tm.GetState());
    EXPECT_EQ(0, tm.GetSlot(0));
    // Slots hold point ids, so after the lift of point 1 the second slot reads 2.
    EXPECT_EQ(2, tm.GetSlot(1));
    EXPECT_EQ(TM::NO_POINT, tm.GetSlot(2));
    // The resting fingers were appended after the lift as moves; the walk
    // went on through them without changing the state.
    ASSERT_EQ(3u, tm.GetCurQueue().size());
    EXPECT_EQ(TM::PHASE_MOVE, tm.GetCurQueue()[2].phase);
    EXPECT_EQ(2, tm.GetLastPointId());
}

TEST(NPTouchManager, FourFingersLeaveTheStateUnchanged)
{
    TM tm;
    Frame(tm, {Ev(TM::PHASE_DOWN), Ev(TM::PHASE_DOWN), Ev(TM::PHASE_DOWN)}, {1, 2, 3});
    tm.PostUpdate(0.0f);
    Frame(tm, {Ev(TM::PHASE_MOVE), Ev(TM::PHASE_MOVE), Ev(TM::PHASE_MOVE)}, {1, 2, 3});
    ASSERT_EQ(TM::STATE_THREE_MOVE, tm.GetState());
    tm.PostUpdate(0.0f);

    Frame(tm, {Ev(TM::PHASE_DOWN)}, {4});
    // The fourth finger is counted and gets the next point id, 3, but there is no state for four,
    // so the three-finger state stays.
    EXPECT_EQ(4, tm.GetFingerCount());
    EXPECT_EQ(3, tm.GetPointId(4));
    EXPECT_EQ(TM::STATE_THREE_MOVE, tm.GetState());
    // The previous state was THREE_PRESS a frame earlier; it now equals the current one because
    // this frame began and ended in the same state.
    EXPECT_EQ(TM::STATE_THREE_MOVE, tm.GetPrevState());
}
