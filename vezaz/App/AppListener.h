#pragma once

#include "AllocObject.h"

namespace Vezaz {

// Everything game-specific attaches to the application object through one
// listener, whose hooks run before and after every phase. Every update hook
// receives the frame's elapsed seconds. The application reads the pause
// level; only the listener changes it.
class AppListener : public AllocObject<StdAlloc>
{
public:
    virtual ~AppListener() = default;

    virtual void OnCreateManagers() {}
    virtual void OnReleaseManagers() {}
    virtual void OnInitialize() {}
    virtual void OnDestroy() {}
    virtual void OnRegisterComponentPrototype() {}
    virtual void BeforeUpdateInput(float) {}
    virtual void AfterUpdateInput(float) {}
    virtual void BeforeUpdateAI(float) {}
    virtual void AfterUpdateAI(float) {}
    virtual void BeforeUpdatePhys(float) {}
    virtual void AfterUpdatePhys(float) {}
    virtual void BeforeUpdateTransform(float) {}
    virtual void AfterUpdateTransform(float) {}
    virtual void BeforeUpdateDisplay(float) {}
    virtual void AfterUpdateDisplay(float) {}
    virtual void BeforeUpdateHUD(float) {}
    virtual void AfterUpdateHUD(float) {}
    virtual void BeforeDisplay() {}
    virtual void AfterDisplay() {}
    virtual void BeforeHUD() {}
    virtual void AfterHUD() {}
    // True consumes the touch: it does not reach the interaction manager.
    virtual bool BeforeProcessInput(unsigned short, unsigned int, short, short, short, short) { return false; }
    virtual void AfterProcessInput(unsigned short, unsigned int, short, short, short, short) {}
    virtual bool IsAppEnd() { return false; }
    virtual void PostRender() {}

    bool IsPaused() const { return pauseLevel >= 1; }

    // Nested pause count, never below 0.
    int pauseLevel = 0;
};

} // namespace Vezaz
