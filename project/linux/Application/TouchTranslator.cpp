/*
 * Handle sorts each SDL event into mouse button, mouse motion, wheel or finger, and brings its
 * position into view coordinates. Send then maps that point through ToGame and passes phase, id
 * and game pixels to the sink; the wheel takes the same mapping but goes to its own sink. The
 * mouse flag and the finger map remember which touches have begun, so moves and ends go out only
 * for those. The view size scales every position, so it has to match the window before events
 * arrive.
 */
#include "TouchTranslator.h"

#include "DeviceClass.h"
#include "NPInput.h"

namespace {

constexpr uint16_t kPhaseBegan = 0;
constexpr uint16_t kPhaseMoved = 1;
constexpr uint16_t kPhaseEnded = 2;

} // namespace

void TouchTranslator::SetViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
}

void TouchTranslator::ToGame(float viewX, float viewY, int16_t& x, int16_t& y) const
{
    // The view's size may differ from the game's screen on each axis; once in
    // game pixels the point is truncated toward zero into the driver's 16-bit
    // range as every platform touch is.
    DevicePoint game = ToGamePoint(viewX, viewY, static_cast<float>(m_viewWidth), static_cast<float>(m_viewHeight));
    NPInput::ToGamePoint(game.x, game.y, 1.0f, x, y);
}

void TouchTranslator::Send(uint16_t phase, uint32_t id, float viewX, float viewY)
{
    int16_t x = 0;
    int16_t y = 0;
    ToGame(viewX, viewY, x, y);
    if (m_sink)
        m_sink(phase, id, x, y);
}

// Only a finger down passes create as true. A motion or up of a finger with no recorded down gets
// 0, which Handle takes as a reason to send nothing.
uint32_t TouchTranslator::FingerId(SDL_FingerID finger, bool create)
{
    auto it = m_fingers.find(finger);
    if (it != m_fingers.end())
        return it->second;
    if (!create)
        return 0;
    uint32_t id = m_nextFingerId++;
    if (m_nextFingerId < 2) // wrapped: 0 means "no touch" and 1 is the mouse
        m_nextFingerId = 2;
    m_fingers[finger] = id;
    return id;
}

bool TouchTranslator::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return true;
        // The flag pairs the phases: a second press while down is dropped, and so is a release
        // whose press was not seen.
        if (event.type == SDL_MOUSEBUTTONDOWN && !m_mouseDown) {
            m_mouseDown = true;
            Send(kPhaseBegan, kMouseTouchId, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        } else if (event.type == SDL_MOUSEBUTTONUP && m_mouseDown) {
            m_mouseDown = false;
            Send(kPhaseEnded, kMouseTouchId, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        }
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return true;
        // Stored even while the button is up, because the wheel branch reports its notches at this
        // position.
        m_pointerX = static_cast<float>(event.motion.x);
        m_pointerY = static_cast<float>(event.motion.y);
        if (!m_mouseDown)
            return true;
        if (event.motion.xrel != 0 || event.motion.yrel != 0)
            Send(kPhaseMoved, kMouseTouchId, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        return true;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0 || !m_wheel)
            return true;
        // A flipped wheel reports the opposite sign, so y = -1 becomes 1 notch here.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        int16_t x = 0;
        int16_t y = 0;
        ToGame(m_pointerX, m_pointerY, x, y);
        m_wheel(x, y, notches);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are normalised to 0..1 over the window.
        float x = event.tfinger.x * static_cast<float>(m_viewWidth);
        // In a 960 by 640 view, a finger at 0.5, 0.25 becomes 480, 160, the same coordinates the
        // mouse uses.
        float y = event.tfinger.y * static_cast<float>(m_viewHeight);
        if (event.type == SDL_FINGERDOWN) {
            Send(kPhaseBegan, FingerId(event.tfinger.fingerId, true), x, y);
        } else if (event.type == SDL_FINGERMOTION) {
            uint32_t id = FingerId(event.tfinger.fingerId, false);
            if (id != 0 && (event.tfinger.dx != 0.0f || event.tfinger.dy != 0.0f))
                Send(kPhaseMoved, id, x, y);
        } else {
            uint32_t id = FingerId(event.tfinger.fingerId, false);
            if (id != 0) {
                Send(kPhaseEnded, id, x, y);
                // Forgetting the finger makes a later down with the same SDL id start as a new
                // touch with a new id.
                m_fingers.erase(event.tfinger.fingerId);
            }
        }
        return true;
    }
    default: return false;
    }
}
