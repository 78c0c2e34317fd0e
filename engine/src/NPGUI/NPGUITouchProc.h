#pragma once

#include <cstdint>

#include "NPObjectRef.h"
#include "NPVector2.h"

class NPGUIControl;

// Turns platform touches into the GUI's mouse events. One touch at a time:
// the first finger down is followed until it rises, any other is ignored.
// Touch id 0 means no touch.
class NPGUITouchProc : public NPObjectRef
{
    NP_DECLARE_RTTI
public:
    struct TouchInfo
    {
        int32_t id = 0;
        NPVector2 second;   // the caller's extra pair, stored only
        NPVector2 position; // GUI pixels
    };

    static NPGUITouchProc* sInstance;
    static void Init();
    static void ShutDown();

    void OnTouchDown(int32_t id, int32_t x, int32_t y, int32_t x2, int32_t y2);
    void OnTouchMove(int32_t id, int32_t x, int32_t y, int32_t x2, int32_t y2);
    void OnTouchRise(int32_t id, int32_t x, int32_t y, int32_t x2, int32_t y2);

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    const TouchInfo& GetTouch() const { return m_touch; }

private:
    void Store(int32_t x, int32_t y, int32_t x2, int32_t y2);
    void Send(NPGUIControl* target, void (NPGUIControl::*handler)(struct NPGUIEventArgs&));

    bool m_bEnabled = true;
    TouchInfo m_touch;
};
