#pragma once

#include <SDL.h>
#include <cstdint>
#include <functional>
#include <map>

// Turns SDL mouse and finger events into the frame driver's touches: phase 0
// began, 1 moved, 2 ended; positions in game pixels, truncated toward zero.
// The mouse is one finger with the id 1 while its left button is down; SDL
// fingers get ids from 2 on, stable for the finger's life. A motion that does
// not move sends nothing, and mouse events SDL makes up from fingers are
// dropped (the finger events already carry them).
class TouchTranslator
{
public:
    typedef std::function<void(uint16_t phase, uint32_t id, int16_t x, int16_t y)> Sink;
    typedef std::function<void(int16_t x, int16_t y, int notches)> WheelSink;

    static constexpr uint32_t kMouseTouchId = 1;

    explicit TouchTranslator(Sink sink) : m_sink(std::move(sink)) {}

    // The size of the view in window coordinates (mouse events) that maps
    // onto the game's screen.
    void SetViewSize(int width, int height);

    void SetWheelSink(WheelSink sink) { m_wheel = std::move(sink); }

    // True when the event was a pointer event (used or dropped).
    bool Handle(const SDL_Event& event);

private:
    void Send(uint16_t phase, uint32_t id, float viewX, float viewY);
    void ToGame(float viewX, float viewY, int16_t& x, int16_t& y) const;
    uint32_t FingerId(SDL_FingerID finger, bool create);

    Sink m_sink;
    WheelSink m_wheel;
    // Where the mouse pointer was last seen, in view coordinates.
    float m_pointerX = 0.0f;
    float m_pointerY = 0.0f;
    int m_viewWidth = 960;
    int m_viewHeight = 640;
    bool m_mouseDown = false;
    std::map<SDL_FingerID, uint32_t> m_fingers;
    uint32_t m_nextFingerId = 2;
};
