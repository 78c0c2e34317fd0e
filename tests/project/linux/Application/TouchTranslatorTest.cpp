/*
 * Feeds hand-made SDL mouse, finger and wheel events to a TouchTranslator and compares what
 * reaches its sinks with expected text. The fixture sets the game to 960 x 640 and the view to 480
 * x 320, so mouse positions double on the way through, while a finger's fractions are scaled by
 * the game size. Each touch lands in m_sent as "phase id x,y", with phase 0 for a press, 1 for a
 * move and 2 for a release. The mouse has id 1 and fingers are numbered from 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceClass.h"
#include "TouchTranslator.h"

namespace {

class Touches : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device class outlives a single test, so it is reset here before the choice and again
        // in TearDown; otherwise the doubling that the expected positions rely on could leak into
        // other tests.
        ResetDeviceClass();
        SelectDeviceClass(2); // 960 x 640
        m_translator.SetViewSize(480, 320);
    }
    void TearDown() override { ResetDeviceClass(); }

    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Motion(int x, int y, int dx, int dy, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    }
    // The default dx is not zero, so a motion built without it counts as movement; pass 0.0f to
    // get a stationary finger, since dy stays zero.
    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, float dx = 0.1f)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.dx = dx;
        return e;
    }

    std::vector<std::string> m_sent;
    // The sink appends to m_sent, which is declared first and therefore outlives the translator.
    TouchTranslator m_translator{[this](uint16_t phase, uint32_t id, int16_t x, int16_t y) {
        m_sent.push_back(std::to_string(phase) + " " + std::to_string(id) + " " + std::to_string(x) + "," +
                         std::to_string(y));
    }};
};

} // namespace

TEST_F(Touches, MouseDragIsOneTouchWithANonZeroId)
{
    m_translator.Handle(Motion(10, 10, 5, 5)); // hover: nothing
    m_translator.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    m_translator.Handle(Motion(100, 50, 0, 0)); // stationary: nothing
    m_translator.Handle(Motion(110, 60, 10, 10));
    m_translator.Handle(Mouse(SDL_MOUSEBUTTONUP, 120, 70));
    m_translator.Handle(Motion(130, 80, 10, 10)); // after release: nothing
    EXPECT_EQ(m_sent, (std::vector<std::string>{"0 1 200,100", "1 1 220,120", "2 1 240,140"}));
}

TEST_F(Touches, OtherButtonsAndMadeUpMouseEventsSendNothing)
{
    m_translator.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT));
    // SDL gives SDL_TOUCH_MOUSEID to mouse events it makes from touches. The finger events already
    // tell of that touch, so passing these on would send it twice.
    m_translator.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    m_translator.Handle(Mouse(SDL_MOUSEBUTTONUP, 1, 1)); // no press first
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(Touches, FingersGetStableDistinctIdsAndUnknownFingersAreIgnored)
{
    m_translator.Handle(Finger(SDL_FINGERDOWN, 900, 0.5f, 0.5f));
    m_translator.Handle(Finger(SDL_FINGERDOWN, 901, 0.25f, 0.25f));
    m_translator.Handle(Finger(SDL_FINGERMOTION, 900, 0.5f, 0.5f, 0.0f)); // stationary
    m_translator.Handle(Finger(SDL_FINGERMOTION, 900, 0.75f, 0.5f));
    // The second finger lifts first, and the first one still has id 2 afterwards: ids stay with
    // their finger and do not close up.
    m_translator.Handle(Finger(SDL_FINGERUP, 901, 0.25f, 0.25f));
    m_translator.Handle(Finger(SDL_FINGERUP, 900, 0.75f, 0.5f));
    m_translator.Handle(Finger(SDL_FINGERMOTION, 777, 0.1f, 0.1f)); // never went down
    m_translator.Handle(Finger(SDL_FINGERUP, 777, 0.1f, 0.1f));
    EXPECT_EQ(m_sent,
              (std::vector<std::string>{"0 2 480,320", "0 3 240,160", "1 2 720,320", "2 3 240,160", "2 2 720,320"}));
}

TEST_F(Touches, OtherEventsAreNotPointerEvents)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    EXPECT_FALSE(m_translator.Handle(e));
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(Touches, PositionsTruncateTowardZeroAndStayInSixteenBits)
{
    m_translator.SetViewSize(960, 640);                                // one view pixel per game pixel
    // Flooring would turn -0.48 into -1 and rounding would turn 0.96 into 1; only truncation gives
    // 0,0.
    m_translator.Handle(Finger(SDL_FINGERDOWN, 5, -0.0005f, 0.0015f)); // -0.48 and 0.96
    // 100 * 960 = 96000 and -100 * 640 = -64000 do not fit in int16_t, so they are held at its
    // limits instead of wrapping.
    m_translator.Handle(Finger(SDL_FINGERMOTION, 5, 100.0f, -100.0f)); // far off the window
    m_translator.Handle(Finger(SDL_FINGERUP, 5, 0.1f, 0.1f));
    EXPECT_EQ(m_sent, (std::vector<std::string>{"0 2 0,0", "1 2 32767,-32768", "2 2 96,64"}));
}

// The wheel goes to its own sink at the pointer's last place (hovering or
// dragging), in game pixels, with the notches as the player turned them:
// positive away from him, whichever way the system flips its numbers.
TEST_F(Touches, TheWheelTurnsAtThePointerAndSendsNoTouch)
{
    std::vector<std::string> wheel;
    m_translator.SetWheelSink([&wheel](int16_t x, int16_t y, int notches) {
        wheel.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(notches));
    });
    const auto turn = [](int y, bool flipped, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        e.wheel.y = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    };
    m_translator.Handle(Motion(100, 50, 3, 3)); // hover
    EXPECT_TRUE(m_translator.Handle(turn(-1, false)));
    // A flipped turn has its sign reversed, so 2 arrives as -2.
    m_translator.Handle(turn(2, true));
    m_translator.Handle(turn(0, false));                   // a sideways turn: nothing
    m_translator.Handle(turn(1, false, SDL_TOUCH_MOUSEID)); // made up from a touch pad's fingers
    m_translator.Handle(Motion(110, 60, 10, 10));
    m_translator.Handle(turn(1, false));
    EXPECT_EQ(wheel, (std::vector<std::string>{"200,100 -1", "200,100 -2", "220,120 1"}));
    EXPECT_TRUE(m_sent.empty());
}
